// Another program holding a table: a second process opens it through the components while this one tries.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <vector>

#include "dbf/dataset/dataset_dbf.h"
#include "dbf/file_io.h"
#include "tests/dbf/dataset/dataset_fixture.h"

namespace jidelna::test {
namespace {

// A child process that opens the table and holds it until told to close.
class OtherProgram {
 public:
  OtherProgram(const std::string& directory, const std::string& table, bool exclusive) {
    if (pipe(ready_) != 0 || pipe(release_) != 0) throw std::runtime_error("pipe");
    pid_ = fork();
    if (pid_ == 0) {
      int code = 0;
      try {
        TDsDatabase db;
        db.SetDatabaseName(directory);
        TDsDbfTable t;
        t.SetDatabase(&db);
        t.SetTableName(table);
        t.SetExclusive(exclusive);
        t.Open();
        char c = 'r';
        if (write(ready_[1], &c, 1) != 1 || read(release_[0], &c, 1) != 1) code = 2;
        t.Close();
      } catch (...) {
        code = 1;
      }
      _exit(code);
    }
    char c = 0;
    opened_ = read(ready_[0], &c, 1) == 1;
  }

  bool Opened() const { return opened_; }

  // Closes the table and ends; the child's exit code.
  int Finish() {
    char c = 'x';
    if (write(release_[1], &c, 1) != 1) return -1;
    int status = 0;
    waitpid(pid_, &status, 0);
    pid_ = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }

  ~OtherProgram() {
    if (pid_ > 0) Finish();
    for (int fd : {ready_[0], ready_[1], release_[0], release_[1]}) close(fd);
  }

 private:
  int ready_[2] = {-1, -1};
  int release_[2] = {-1, -1};
  pid_t pid_ = -1;
  bool opened_ = false;
};

TEST_F(DatasetTest, AnExclusiveOpenIsRefusedWhileAnotherProgramHoldsTheTable) {
  CreateZaci("ZACI.DBF", 2);
  for (bool otherExclusive : {false, true}) {
    OtherProgram other(dir.Path(), "zaci.dbf", otherExclusive);
    ASSERT_TRUE(other.Opened());
    auto t = Table("ZACI.DBF");
    t->SetExclusive(true);
    EXPECT_EQ(ErrorOf([&] { t->Open(); }), "Cannot open file") << otherExclusive;
    EXPECT_FALSE(t->Active());
    t->SetExclusive(false);
    EXPECT_EQ(ErrorOf([&] { t->Open(); }), otherExclusive ? "Cannot open file" : "") << otherExclusive;
    t->Close();

    EXPECT_EQ(other.Finish(), 0);
    t->SetExclusive(true);
    t->Open();
    EXPECT_EQ(t->RecordCount(), 2);
  }
}

TEST_F(DatasetTest, CreatingATableThatAnotherProgramHoldsLeavesItAlone) {
  CreateZaci("ZACI.DBF", 2);
  auto t = Table("ZACI.DBF");
  const Bytes before = ReadBytes(t->TablePath().string());
  OtherProgram other(dir.Path(), "ZACI.DBF", false);
  ASSERT_TRUE(other.Opened());
  t->FieldDefs().Clear();
  t->FieldDefs().Add("JINE", ftString, 5);
  EXPECT_EQ(ErrorOf([&] { t->CreateTable(); }), "Cannot seek file");
  EXPECT_EQ(ReadBytes(t->TablePath().string()), before);
  EXPECT_EQ(other.Finish(), 0);
}

// Files whose rewrite the process does not live through: the first write into a temporary file writes
// half of its bytes and ends the process, as a kill would.
class KilledInARewrite : public ForwardingFileSystem {
 public:
  std::unique_ptr<File> Open(const std::string& path, FileAccess access, FileLock lock,
                             FileOpenStatus& status) override {
    auto file = PosixFileSystem().Open(path, access, lock, status);
    if (!file || path.find(".tmp") == std::string::npos) return file;
    return std::make_unique<DyingFile>(std::move(file));
  }
  std::unique_ptr<File> CreateNew(const std::string& path, unsigned mode, FileLock lock,
                                  FileOpenStatus& status) override {
    auto file = PosixFileSystem().CreateNew(path, mode, lock, status);
    if (!file || path.find(".tmp") == std::string::npos) return file;
    return std::make_unique<DyingFile>(std::move(file));
  }

 private:
  class DyingFile : public ForwardingFile {
   public:
    explicit DyingFile(std::unique_ptr<File> base) : ForwardingFile(std::move(base)) {}
    int64_t Write(const void* buffer, int64_t count) override {
      ForwardingFile::Write(buffer, count / 2);
      _exit(9);
    }
  };
};

std::vector<std::string> FilesIn(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST_F(DatasetTest, TheNextPackRemovesWhatAKilledPackLeft) {
  CreateZaci("ZACI.DBF", 5);
  auto t = Table("ZACI.DBF");
  t->SetExclusive(true);
  t->Open();
  ASSERT_TRUE(t->Locate("ID", Variant(2)));
  t->Delete();
  t->Close();
  const Bytes before = ReadBytes(t->TablePath().string());
  const pid_t pid = fork();
  if (pid == 0) {
    KilledInARewrite killed;
    ScopedFileSystem scoped(killed);
    t->Open();
    t->PackTable();
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 9) << "killed in the middle of the pack";
  std::vector<std::string> left = FilesIn(dir.Path());
  ASSERT_EQ(left.size(), 2u);
  const std::string name = t->TablePath().filename().string();
  EXPECT_EQ(left[1].rfind(name + ".tmp", 0), 0u) << left[1];
  EXPECT_EQ(ReadBytes(t->TablePath().string()), before);

  t->Open();
  t->PackTable();
  t->Close();
  EXPECT_EQ(FilesIn(dir.Path()), std::vector<std::string>{name});
  t->Open();
  EXPECT_EQ(Ids(*t), (std::vector<int>{1, 3, 4, 5}));
}

// The table's writes that the process does not live through: the n-th write into the table writes half of its
// bytes and ends the process, as a kill would.
class KilledInAWrite : public ForwardingFileSystem {
 public:
  explicit KilledInAWrite(int n) : n_(n) {}
  std::unique_ptr<File> Open(const std::string& path, FileAccess access, FileLock lock,
                             FileOpenStatus& status) override {
    auto file = PosixFileSystem().Open(path, access, lock, status);
    if (!file) return file;
    return std::make_unique<DyingFile>(std::move(file), writes_, n_);
  }

 private:
  class DyingFile : public ForwardingFile {
   public:
    DyingFile(std::unique_ptr<File> base, int& writes, int n) : ForwardingFile(std::move(base)), writes_(writes), n_(n) {}
    int64_t Write(const void* buffer, int64_t count) override {
      if (++writes_ < n_) return ForwardingFile::Write(buffer, count);
      ForwardingFile::Write(buffer, count / 2);
      _exit(9);
    }

   private:
    int& writes_;
    int n_;
  };
  int writes_ = 0;
  int n_;
};

// A run appending many records to a table it holds exclusively writes them in blocks, each followed by the
// header: killed in any write, it leaves a table that opens with the records of the blocks it finished, and
// a pack keeps every whole record written after them.
TEST_F(DatasetTest, AKilledRunOfAppendsLeavesAReadableTable) {
  CreateZaci("ZACI.DBF", 2);
  constexpr int kRows = 40000;  // several blocks
  int kills = 0;
  for (int n = 1;; ++n) {
    SCOPED_TRACE(n);
    ASSERT_LT(n, 100);
    CreateZaci("ZACI.DBF", 2);
    auto t = Table("ZACI.DBF");
    t->SetExclusive(true);
    const pid_t pid = fork();
    if (pid == 0) {
      KilledInAWrite killed(n);
      ScopedFileSystem scoped(killed);
      t->Open();
      TField& id = t->FieldByName("ID");
      TDbfRecordWriter writer(*t);
      for (int i = 3; i < 3 + kRows; ++i) {
        writer.Append();
        writer.Set(id, Variant(int64_t{i}));
      }
      writer.Finish();
      _exit(0);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    if (WEXITSTATUS(status) != 9) break;  // the run ended before its n-th write
    ++kills;
    t->Open();
    const std::vector<int> ids = Ids(*t);
    ASSERT_GE(ids.size(), 2u);
    for (size_t i = 0; i < ids.size(); ++i) ASSERT_EQ(ids[i], static_cast<int>(i) + 1);
    const size_t shown = ids.size();
    t->PackTable();
    t->Close();
    t->Open();
    const std::vector<int> packed = Ids(*t);
    EXPECT_GE(packed.size(), shown);
    for (size_t i = 0; i < packed.size(); ++i) ASSERT_EQ(packed[i], static_cast<int>(i) + 1);
    t->Close();
  }
  EXPECT_GE(kills, 4) << "killed in every write of a run of several blocks";
}

TEST_F(DatasetTest, TwoProgramsAppendingToOneSharedTableLoseNoRecord) {
  CreateZaci("ZACI.DBF", 0);
  constexpr int kRows = 1000;
  int start[2];
  ASSERT_EQ(pipe(start), 0);
  std::vector<pid_t> programs;
  for (int program = 1; program <= 2; ++program) {
    const pid_t pid = fork();
    if (pid == 0) {
      int code = 0;
      try {
        close(start[1]);
        TDsDatabase database;
        database.SetDatabaseName(dir.Path());
        TDsDbfTable t;
        t.SetDatabase(&database);
        t.SetTableName("zaci.dbf");
        t.Open();
        char c = 0;
        if (read(start[0], &c, 1) != 0) code = 2;  // both start when the parent closes the pipe
        for (int i = 1; i <= kRows; ++i)
          t.AppendRecord({Variant(program * 10000 + i), Variant("P" + std::to_string(program)), Variant("1A")});
        t.Close();
      } catch (...) {
        code = 1;
      }
      _exit(code);
    }
    programs.push_back(pid);
  }
  close(start[0]);
  close(start[1]);
  for (pid_t pid : programs) {
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }

  auto t = Table("ZACI.DBF");
  t->Open();
  EXPECT_EQ(t->RecordCount(), 2 * kRows);
  const std::vector<int> ids = Ids(*t);
  const std::set<int> distinct(ids.begin(), ids.end());
  EXPECT_EQ(distinct.size(), 2u * kRows);
  for (int program = 1; program <= 2; ++program)
    EXPECT_TRUE(distinct.count(program * 10000 + 1) && distinct.count(program * 10000 + kRows)) << program;
}

// Two opens in one program stand for two programs: each writes the header with the records the other added.
TEST_F(DatasetTest, AWriteToASharedTableKeepsTheRecordsOthersAppended) {
  CreateZaci("ZACI.DBF", 3);
  auto a = Table("ZACI.DBF", "A");
  auto b = Table("ZACI.DBF", "B");
  a->Open();
  b->Open();
  a->AppendRecord({Variant(4)});
  b->AppendRecord({Variant(5)});  // after the 4 that b has not read
  ASSERT_TRUE(b->Locate("ID", Variant(1)));
  b->Delete();                    // writes the header back
  a->AppendRecord({Variant(6)});
  ASSERT_TRUE(a->Locate("ID", Variant(2)));
  a->Edit();
  a->FieldByName("TRIDA").SetAsString("2B");
  a->Post();
  a->Close();
  b->Close();

  auto t = Table("ZACI.DBF");
  t->Open();
  EXPECT_EQ(t->RecordCount(), 6);
  EXPECT_EQ(Ids(*t), (std::vector<int>{2, 3, 4, 5, 6}));
  ASSERT_TRUE(t->Locate("ID", Variant(2)));
  EXPECT_EQ(t->FieldByName("TRIDA").AsString(), "2B");
}

}  // namespace
}  // namespace jidelna::test
