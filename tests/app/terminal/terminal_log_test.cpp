// The terminal logs grow by appending only: a long log is never rewritten or replaced.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/terminal/terminal_log.h"
#include "dbf/file_io.h"
#include "dbf/paths.h"
#include "tests/app/terminal/fixtures/terminal_fake.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;

// Checks that TerminalLog::Add appends each entry to the end of the log, a header line with date,
// time and a marker followed by optional lines, all ending in CRLF. Appending happens in place,
// without rewriting or replacing the file, and the log's folder is created when missing. Add
// returns false when the write fails, and the file is left as it was.
class TerminalLogTest : public testing::Test {
 protected:
  static std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  test::TerminalSurroundings env{EncodeDateTime(2026, 12, 9, 7, 45, 3)};
};

// A long log costs nothing: an entry goes at its end, the file is neither rewritten nor replaced, and what
// it held stays byte for byte.
TEST_F(TerminalLogTest, ALogOfFiftyMegabytesIsExtendedInPlace) {
  const fs::path file = LocalPath(kTerminalLogFile);
  fs::create_directories(file.parent_path());
  // Each line is 128 bytes with CRLF, so the loop writes just over 50 MiB.
  const std::string line = "1.12.2026 7:00:00 topc.CFG" + std::string(100, '.') + "\r\n";
  {
    std::ofstream out(file, std::ios::binary);
    for (size_t size = 0; size < 50u * 1024 * 1024; size += line.size()) out << line;
    // The unfinished last line checks that Add first ends it with CRLF, which is why the appended
    // bytes begin with "\r\n".
    out << "a last line without its line end";
  }
  const uintmax_t before = fs::file_size(file);
  // The same inode and device after Add show the entry went into the same file rather than into a
  // replacement renamed over it.
  struct stat identity {};
  ASSERT_EQ(::stat(file.c_str(), &identity), 0);
  const std::string head = Bytes(file);

  TerminalLog log(file);
  EXPECT_TRUE(log.Add(Now(), kLogStatus, {"1,2,OK"}));

  struct stat after {};
  ASSERT_EQ(::stat(file.c_str(), &after), 0);
  EXPECT_EQ(after.st_ino, identity.st_ino);
  EXPECT_EQ(after.st_dev, identity.st_dev);
  const std::string bytes = Bytes(file);
  ASSERT_GT(bytes.size(), before);
  EXPECT_TRUE(bytes.compare(0, head.size(), head) == 0);
  EXPECT_EQ(bytes.substr(head.size()), "\r\n9.12.2026 7:45:03 tavmos.sta\r\n1,2,OK\r\n");
}

TEST_F(TerminalLogTest, TheLogIsMadeWithItsFolderAndAFailedWriteIsReported) {
  const fs::path file = env.root / "c" / "new" / "terminal.log";
  TerminalLog log(file);
  // Neither the log file nor its two parent folders exist yet; the header writes day, month and
  // hour without leading zeros.
  EXPECT_TRUE(log.Add(EncodeDateTime(2026, 1, 2, 0, 0, 0), kLogNoStatus));
  EXPECT_EQ(Bytes(file), "2.1.2026 0:00:00 neni tavmos.sta\r\n");

  FailingFileSystem failing(PosixFileSystem());
  // With the first write failing, Add reports false and leaves the earlier bytes untouched.
  failing.FailWrite(1);
  ScopedFileSystem scoped(failing);
  EXPECT_FALSE(log.Add(Now(), kLogStatus));
  EXPECT_EQ(Bytes(file), "2.1.2026 0:00:00 neni tavmos.sta\r\n");
}

}  // namespace
}  // namespace jidelna
