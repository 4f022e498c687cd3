// Copying a file over another: the destination is either the whole copy or what it was before.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "dbf/file_io.h"
#include "tests/fixtures/as_account.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
void WriteAll(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

struct stat StatOf(const fs::path& p) {
  struct stat st {};
  ::lstat(p.c_str(), &st);
  return st;
}
mode_t ModeOf(const fs::path& p) { return StatOf(p).st_mode & 07777; }
mode_t Umask() {
  const mode_t mask = ::umask(0);
  ::umask(mask);
  return mask;
}
bool WriteNew(const fs::path& p, FileModes modes) {
  return RewriteFile(p.string(), [](File& out) { return out.Write("new", 3) == 3; }, nullptr, modes);
}

class FileCopyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("jidelna-copy-" + std::to_string(::getpid()));
    fs::create_directories(dir_);
    source_ = dir_ / "source.dbf";
    target_ = dir_ / "target.dbf";
    WriteAll(source_, std::string(200000, 'x') + "end");
    WriteAll(target_, "old contents");
    fs::last_write_time(source_, fs::last_write_time(source_) - std::chrono::hours(48));
  }
  void TearDown() override { fs::remove_all(dir_); }
  fs::path dir_, source_, target_;
};

TEST_F(FileCopyTest, CopiesEveryByteAndKeepsTheDateWhenAsked) {
  ASSERT_EQ(CopyFileReplacing(source_.string(), target_.string(), true), CopyStatus::Ok);
  EXPECT_EQ(ReadAll(target_), ReadAll(source_));
  EXPECT_EQ(fs::last_write_time(target_), fs::last_write_time(source_));

  WriteAll(target_, "old contents");
  ASSERT_EQ(CopyFileReplacing(source_.string(), target_.string(), false), CopyStatus::Ok);
  EXPECT_NE(fs::last_write_time(target_), fs::last_write_time(source_));
}

TEST_F(FileCopyTest, AFailureLeavesTheTargetAsItWasAndNoTemporaryFile) {
  FailingFileSystem failing(PosixFileSystem());
  ScopedFileSystem scope(failing);
  failing.FailRead(2);
  EXPECT_EQ(CopyFileReplacing(source_.string(), target_.string(), true), CopyStatus::ReadFailed);
  failing.FailRead(0);
  failing.FailWrite(2);
  EXPECT_EQ(CopyFileReplacing(source_.string(), target_.string(), true), CopyStatus::WriteFailed);
  failing.FailWrite(0);
  failing.FailRename(true);
  EXPECT_EQ(CopyFileReplacing(source_.string(), target_.string(), true), CopyStatus::WriteFailed);
  EXPECT_EQ(CopyFileReplacing((dir_ / "missing.dbf").string(), target_.string(), true),
            CopyStatus::SourceUnavailable);

  EXPECT_EQ(ReadAll(target_), "old contents");
  int files = 0;
  for ([[maybe_unused]] const auto& entry : fs::directory_iterator(dir_)) ++files;
  EXPECT_EQ(files, 2);
}

TEST_F(FileCopyTest, ASharedCopyRefusesATableHeldExclusively) {
  FileOpenStatus status = FileOpenStatus::Ok;
  auto holder = PosixFileSystem().Open(source_.string(), FileAccess::ReadWrite, FileLock::Exclusive, status);
  ASSERT_TRUE(holder);
  EXPECT_EQ(CopyFileReplacing(source_.string(), target_.string(), true, FileLock::Shared), CopyStatus::SourceBusy);
  EXPECT_EQ(ReadAll(target_), "old contents");
}

// The mode an office gave a file survives its rewrite; a new file is no other account's, and the backup's
// private files are the user's alone.
TEST_F(FileCopyTest, ARewriteKeepsTheModeAndMakesPrivateFilesPrivate) {
  const mode_t byDefault = 0660 & ~Umask();
  struct Case {
    FileModes modes;
    mode_t existing;  // 0: no file before
    mode_t after;
  } const cases[] = {
      {FileModes::Kept, 0600, 0600},          {FileModes::Kept, 0664, 0664},
      {FileModes::Kept, 0, byDefault},        {FileModes::Kept, 0640, 0640},
      {FileModes::Kept, 0400, 0400},          {FileModes::Private, 0644, 0600 & byDefault},
      {FileModes::Private, 0, 0600 & byDefault},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "modes " << int(c.modes) << ", before 0" << std::oct << c.existing);
    fs::remove(target_);
    if (c.existing) {
      WriteAll(target_, "old");
      fs::permissions(target_, fs::perms(c.existing));
    }
    ASSERT_TRUE(WriteNew(target_, c.modes));
    EXPECT_EQ(ReadAll(target_), "new");
    EXPECT_EQ(ModeOf(target_), c.after) << std::oct << ModeOf(target_);
  }
}

TEST_F(FileCopyTest, ANewCopyIsNoMoreReadableThanItsSource) {
  fs::remove(target_);
  fs::permissions(source_, fs::perms(0600));
  ASSERT_EQ(CopyFileReplacing(source_.string(), target_.string(), false), CopyStatus::Ok);
  EXPECT_EQ(ModeOf(target_), 0600u);
  // An existing copy keeps its own mode.
  fs::permissions(source_, fs::perms(0644));
  fs::permissions(target_, fs::perms(0640));
  ASSERT_EQ(CopyFileReplacing(source_.string(), target_.string(), false), CopyStatus::Ok);
  EXPECT_EQ(ModeOf(target_), 0640u);
}

// A rewrite writes through a symbolic link: the link stays, its target gets the contents and keeps its
// mode, and no temporary file is left in either folder.
TEST_F(FileCopyTest, ARewriteFollowsSymbolicLinks) {
  fs::create_directories(dir_ / "shared");
  const fs::path real = dir_ / "shared" / "real.ini";
  WriteAll(real, "old");
  fs::permissions(real, fs::perms(0600));
  fs::create_symlink("shared/real.ini", dir_ / "middle.ini");  // relative to the link's folder
  const fs::path link = dir_ / "link.ini";
  fs::create_symlink(dir_ / "middle.ini", link);

  ASSERT_TRUE(WriteNew(link, FileModes::Kept));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(fs::is_symlink(dir_ / "middle.ini"));
  EXPECT_EQ(ReadAll(real), "new");
  EXPECT_EQ(ModeOf(real), 0600u);
  EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "shared"), {}), 1);

  // A copy onto a dangling link creates its target.
  fs::remove(real);
  ASSERT_EQ(CopyFileReplacing(source_.string(), link.string(), false), CopyStatus::Ok);
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_EQ(ReadAll(real), ReadAll(source_));

  // A loop of links is refused and left alone.
  fs::create_symlink(dir_ / "loop2", dir_ / "loop1");
  fs::create_symlink(dir_ / "loop1", dir_ / "loop2");
  EXPECT_FALSE(WriteNew(dir_ / "loop1", FileModes::Kept));
  EXPECT_TRUE(fs::is_symlink(dir_ / "loop1"));
}

// A pipe or device under a file's name would block the program on its open or read for ever: every open
// refuses it at once, as it refuses a link where none is to be followed. A file made new is exclusive: a name
// that is taken, by a link above all, is never followed.
TEST_F(FileCopyTest, OpensTakeOnlyRegularFilesAndNeverWait) {
  const fs::path pipe = dir_ / "pipe", folder = dir_ / "folder", link = dir_ / "link";
  ASSERT_EQ(::mkfifo(pipe.c_str(), 0666), 0);
  fs::create_directory(folder);
  fs::create_symlink(source_, link);
  const struct {
    fs::path path;
    FileAccess access;
    FileLock lock;
    FileOpenStatus status;
  } cases[] = {
      {pipe, FileAccess::Read, FileLock::None, FileOpenStatus::NotRegular},
      {pipe, FileAccess::Read, FileLock::Exclusive, FileOpenStatus::NotRegular},
      {pipe, FileAccess::ReadWrite, FileLock::Shared, FileOpenStatus::NotRegular},
      {pipe, FileAccess::Create, FileLock::None, FileOpenStatus::NotRegular},
      {"/dev/zero", FileAccess::Read, FileLock::None, FileOpenStatus::NotRegular},
      {folder, FileAccess::Read, FileLock::None, FileOpenStatus::NotRegular},
      {folder, FileAccess::ReadWrite, FileLock::None, FileOpenStatus::NotRegular},
      {link, FileAccess::ReadNoFollow, FileLock::None, FileOpenStatus::NotRegular},
      {link, FileAccess::Read, FileLock::None, FileOpenStatus::Ok},
      {source_, FileAccess::ReadNoFollow, FileLock::None, FileOpenStatus::Ok},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.path << " access " << int(c.access) << " lock " << int(c.lock));
    FileOpenStatus status = FileOpenStatus::Ok;
    const std::unique_ptr<File> file = PosixFileSystem().Open(c.path.string(), c.access, c.lock, status);
    EXPECT_EQ(status, c.status);
    EXPECT_EQ(file != nullptr, c.status == FileOpenStatus::Ok);
    if (file) {
      EXPECT_EQ(file->Size(), static_cast<int64_t>(ReadAll(source_).size()));
    }
  }

  for (const fs::path& taken : {link, target_, pipe}) {
    SCOPED_TRACE(taken);
    FileOpenStatus status = FileOpenStatus::Ok;
    EXPECT_FALSE(PosixFileSystem().CreateNew(taken.string(), 0600, FileLock::None, status));
  }
  EXPECT_EQ(ReadAll(source_).size(), 200003u);
  EXPECT_EQ(ReadAll(target_), "old contents");

  // A new file has its mode from the open on: a table made by the engine as much as a file made new.
  const fs::path made = dir_ / "made.dbf", fresh = dir_ / "fresh.cfg";
  FileOpenStatus status = FileOpenStatus::Ok;
  ASSERT_TRUE(PosixFileSystem().Open(made.string(), FileAccess::Create, FileLock::None, status));
  ASSERT_TRUE(PosixFileSystem().CreateNew(fresh.string(), 0640, FileLock::None, status));
  EXPECT_EQ(ModeOf(made), 0660 & ~Umask());
  EXPECT_EQ(ModeOf(fresh), 0640 & ~Umask());
}

// Root saving a file of another user makes it root's: no file is handed to another account, nor to a group
// root is not in.
// Root makes the file its own but leaves the installation's group on it, as a member would.
TEST_F(FileCopyTest, ARewriteByRootMakesTheFileRootsInTheSameGroup) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can give a file away";
  for (unsigned mode : {0600u, 0660u}) {
    fs::permissions(target_, fs::perms(mode));
    ASSERT_EQ(::chown(target_.c_str(), 12345, 23456), 0);
    ASSERT_TRUE(WriteNew(target_, FileModes::Kept));
    EXPECT_EQ(StatOf(target_).st_uid, 0u);
    EXPECT_EQ(StatOf(target_).st_gid, 23456u);
    EXPECT_EQ(ModeOf(target_), mode);
  }
}

// Another account that writes the folder swaps the temporary file for a link to a private file of the office
// the moment it is made, before its mode is set and long before the rename.
class SwappedAtCreation : public ForwardingFileSystem {
 public:
  explicit SwappedAtCreation(fs::path victim) : victim_(std::move(victim)) {}
  std::unique_ptr<File> CreateNew(const std::string& path, unsigned mode, FileLock lock,
                                  FileOpenStatus& status) override {
    auto file = PosixFileSystem().CreateNew(path, mode, lock, status);
    if (file) {
      fs::remove(path);
      fs::create_symlink(victim_, path);
    }
    return file;
  }

 private:
  fs::path victim_;
};

TEST_F(FileCopyTest, ATemporaryFileSwappedForALinkChangesNothingThroughItAndFails) {
  const fs::path victim = dir_ / "private.txt";
  for (const mode_t old : {0644, 0640}) {
    SCOPED_TRACE(testing::Message() << "old mode 0" << std::oct << old);
    fs::remove(target_);
    WriteAll(victim, "secret");
    fs::permissions(victim, fs::perms(0600));
    WriteAll(target_, "old");
    fs::permissions(target_, fs::perms(old));
    SwappedAtCreation swapped(victim);
    ScopedFileSystem scope(swapped);
    EXPECT_FALSE(WriteNew(target_, FileModes::Kept));
    EXPECT_EQ(ModeOf(victim), 0600u);
    EXPECT_EQ(ReadAll(victim), "secret");
  }
}

// A write follows a link only when the program's own account made it, or root; the folder's owner is no
// better than any other account: the terminal program's folder, or a share, is another account's.
TEST_F(FileCopyTest, OnlyLinksOfTheProgramsAccountOrRootAreFollowed) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can play other accounts";
  constexpr uid_t kOffice = 4701, kOther = 54321;
  const fs::path office = dir_ / "office", shared = dir_ / "shared";
  fs::create_directories(office);
  fs::create_directories(shared);
  ASSERT_EQ(::chown(office.c_str(), kOffice, kOffice), 0);
  ASSERT_EQ(::chown(shared.c_str(), kOther, kOther), 0);
  fs::permissions(shared, fs::perms(0777));
  const fs::path victim = office / "private.txt", link = shared / "abo1031.kpc";
  const struct {
    uid_t program;
    uid_t linkOwner;
    bool followed;
  } cases[] = {
      {kOffice, kOther, false}, {kOffice, kOffice, true}, {kOffice, 0, true},
      {0, kOther, false},       {0, 0, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "program " << c.program << ", link of " << c.linkOwner);
    WriteAll(victim, "secret");
    ASSERT_EQ(::chown(victim.c_str(), kOffice, kOffice), 0);
    fs::permissions(victim, fs::perms(0600));
    fs::create_symlink(victim, link);
    ASSERT_EQ(::lchown(link.c_str(), c.linkOwner, c.linkOwner), 0);
    {
      test::AsAccount as(c.program, c.program);
      ASSERT_TRUE(as.Ok());
      EXPECT_EQ(WriteNew(link, FileModes::Kept), c.followed);
      EXPECT_EQ(ProblemOf(link.string(), LinkRule::Trusted), c.followed ? FileProblem::None : FileProblem::ForeignLink);
    }
    EXPECT_EQ(ReadAll(victim), c.followed ? "new" : "secret");
    EXPECT_TRUE(fs::is_symlink(link));
    fs::remove(link);
  }
  EXPECT_EQ(UnusableFileText("abo1031.kpc", FileProblem::ForeignLink),
            "Soubor abo1031.kpc nelze pou\x9E\xEDt: je to odkaz na jin\xE9 m\xEDsto, kter\xFD pat\xF8\xED "
            "jin\xE9mu \xFA\xE8tu.");
}

// Two offices of one group take turns on the installation's files: each save leaves the file the saver's, in
// the installation's group, with the group's bits the file had; whatever the umask and the folder's setgid.
TEST_F(FileCopyTest, MembersOfTheOfficesGroupTakeTurnsOnItsFiles) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can play other accounts";
  constexpr gid_t kGroup = 4700;
  constexpr uid_t kFirst = 4701, kSecond = 4702;
  const mode_t previousUmask = ::umask(022);
  for (const mode_t mask : {022, 002}) {
    for (const bool setgid : {false, true}) {
      for (const mode_t installed : {0660, 0640}) {
        SCOPED_TRACE(testing::Message() << std::oct << "umask 0" << mask << (setgid ? ", setgid" : "") << ", file 0"
                                        << installed);
        ::umask(mask);
        const fs::path folder = dir_ / "install", file = folder / "jidelna.ini";
        fs::remove_all(folder);
        fs::create_directories(folder);
        ASSERT_EQ(::chown(folder.c_str(), kFirst, kGroup), 0);
        ASSERT_EQ(::chmod(folder.c_str(), setgid ? 02770 : 0770), 0);
        WriteAll(file, "installed");
        ASSERT_EQ(::chown(file.c_str(), kFirst, kGroup), 0);
        fs::permissions(file, fs::perms(installed));
        for (const uid_t account : {kSecond, kFirst, kSecond}) {
          {
            // Each office's own group first, the installation's as a further one.
            test::AsAccount as(account, account, {account, kGroup});
            ASSERT_TRUE(as.Ok());
            EXPECT_TRUE(WriteNew(file, FileModes::Kept)) << account;
          }
          EXPECT_EQ(StatOf(file).st_uid, account);
          EXPECT_EQ(StatOf(file).st_gid, kGroup);
          EXPECT_EQ(ModeOf(file), installed);
        }
      }
    }
  }
  ::umask(previousUmask);
}

}  // namespace
}  // namespace jidelna
