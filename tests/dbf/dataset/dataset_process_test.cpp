// Another program holding a table: a second process opens it through the components while this one tries.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "dbf/dataset/dataset_dbf.h"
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
    EXPECT_EQ(ErrorOf([&] { t->Open(); }), "Table is busy") << otherExclusive;
    EXPECT_FALSE(t->Active());
    t->SetExclusive(false);
    EXPECT_EQ(ErrorOf([&] { t->Open(); }), otherExclusive ? "Table is busy" : "") << otherExclusive;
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
  EXPECT_EQ(ErrorOf([&] { t->CreateTable(); }), "Table is busy");
  EXPECT_EQ(ReadBytes(t->TablePath().string()), before);
  EXPECT_EQ(other.Finish(), 0);
}

}  // namespace
}  // namespace jidelna::test
