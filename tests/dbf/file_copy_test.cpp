// Copying a file over another: the destination is either the whole copy or what it was before.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "dbf/file_io.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}
void WriteAll(const fs::path& p, const std::string& bytes) { std::ofstream(p, std::ios::binary) << bytes; }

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

}  // namespace
}  // namespace jidelna
