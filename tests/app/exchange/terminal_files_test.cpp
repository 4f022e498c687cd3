// The exchange's text files as they come from outside: told apart when missing, a folder, unreadable or in
// another encoding, never with an exception; and the log that grows by appending only.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "app/exchange/terminal_files.h"
#include "app/exchange/terminal_log.h"
#include "dbf/file_io.h"
#include "dbf/paths.h"
#include "tests/app/exchange/fixtures/terminal_fake.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;
using test::Cp;

// Output.txt in the terminal folder is rewritten whole for each case by Write; Bytes reads any
// file back unchanged.
class TerminalFilesTest : public testing::Test {
 protected:
  fs::path Write(const std::string& bytes) {
    const fs::path file = env.terminalDir / "Output.txt";
    // Binary mode keeps "\r\n" and every other byte as given, so the reader sees exactly the
    // case's bytes.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    return file;
  }
  static std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  test::TerminalSurroundings env{EncodeDateTime(2026, 12, 9, 7, 45, 3)};
};

TEST_F(TerminalFilesTest, AnswerFilesInAnotherEncodingAreToldApart) {
  // The record is split into two literals that join at compile time.
  const std::string record = "Q0001CARD00011" "11111**11111**";
  struct Case {
    const char* name;
    std::string bytes;
    TextFileStatus status;
  } cases[] = {
      {"ASCII", record + "\r\n" + record + "\r\n", TextFileStatus::Read},
      {"cp1250 letters", record + "\x8Elu\x9Dou\xE8k\xFD k\xF9\xF2\r\n", TextFileStatus::Read},
      {"strange day codes", "Q0001CARD00011Z9\"\xFF\x1A\r\n", TextFileStatus::Read},
      {"empty", "", TextFileStatus::Read},
      {"UTF-8 with its mark", "\xEF\xBB\xBF" + record + "\r\n", TextFileStatus::WrongEncoding},
      {"UTF-8 letters", record + "\xC5\xBDlu\xC5\xA5ou\xC4\x8Dk\xC3\xBD\r\n", TextFileStatus::WrongEncoding},
      {"UTF-16", std::string("Q\0" "0\0" "0\0", 6), TextFileStatus::WrongEncoding},
      {"UTF-16 mark", "\xFF\xFEQ", TextFileStatus::WrongEncoding},
  };
  // All cases reuse the one file; Write truncates it first, so no case sees the bytes of the one
  // before.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = Write(c.bytes);
    EXPECT_EQ(ReadTextFile(file, true).status, c.status);
    EXPECT_EQ(ReadTextFile(file).status, TextFileStatus::Read);  // only the answers are checked
  }
  // The problem text names the file by the name passed in, not by its path.
  const TextFileReading utf8 = ReadTextFile(Write("\xEF\xBB\xBFQ\r\n"), true);
  EXPECT_EQ(ReadProblemText(utf8, "Output.txt"),
            Cp("Soubor Output.txt není v očekávaném kódování Windows-1250 (je zřejmě v UTF-8 nebo UTF-16). "
               "Zkontrolujte nastavení programu, který ho zapsal."));
}

TEST_F(TerminalFilesTest, AFileThatCannotBeReadIsNamedAndNeverThrows) {
  const fs::path folder = env.terminalDir / "Output.txt";
  // A folder, with something inside it, stands where the file should be, so the read meets a
  // directory.
  fs::create_directories(folder / "inside");
  TextFileReading reading;
  ASSERT_NO_THROW(reading = ReadTextFile(folder, true));
  EXPECT_EQ(reading.status, TextFileStatus::Folder);
  EXPECT_EQ(ReadProblemText(reading, "c:\\lusena\\term\\Output.txt"),
            Cp("Soubor c:\\lusena\\term\\Output.txt nelze přečíst: pod jeho jménem je složka."));
  // The line loader reports the folder as no lines, with no exception.
  EXPECT_EQ(LoadTextLines(folder), std::nullopt);
  // With the folder gone the same path is plainly missing.
  fs::remove_all(folder);

  EXPECT_EQ(ReadTextFile(folder).status, TextFileStatus::Missing);
  EXPECT_EQ(ReadProblemText(ReadTextFile(folder), "Output.txt"), Cp("Soubor Output.txt neexistuje."));

  const fs::path file = Write("Q0001\r\n");
  // The file was written before the failing file system was put in place; FailRead(1) makes the
  // first read through it fail, and the scope keeps it in force to the end of the test.
  FailingFileSystem failing(PosixFileSystem());
  failing.FailRead(1);
  ScopedFileSystem scoped(failing);
  reading = ReadTextFile(file);
  EXPECT_EQ(reading.status, TextFileStatus::Unreadable);
  EXPECT_EQ(ReadProblemText(reading, "Output.txt"), Cp("Soubor Output.txt nelze přečíst."));
}

// A long log costs nothing: an entry goes at its end, the file is neither rewritten nor replaced, and what
// it held stays byte for byte.
TEST_F(TerminalFilesTest, ALogOfFiftyMegabytesIsExtendedInPlace) {
  const fs::path file = LocalPath(kTerminalLogFile);
  fs::create_directories(file.parent_path());
  // Each line is 26 bytes of text, 100 dots and the line end: 128 bytes, so the loop writes 409600
  // lines, exactly 50 MiB.
  const std::string line = "1.12.2026 7:00:00 topc.CFG" + std::string(100, '.') + "\r\n";
  {
    std::ofstream out(file, std::ios::binary);
    for (size_t size = 0; size < 50u * 1024 * 1024; size += line.size()) out << line;
    // With no line end at the end of the file, Add must begin its entry with one, as the expected
    // tail shows.
    out << "a last line without its line end";
  }
  const uintmax_t before = fs::file_size(file);
  // Device and inode together tell whether the file that is there afterwards is the same one or a
  // new file put in its place.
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
  // Everything the file held before is still there, byte for byte, ahead of the new entry.
  EXPECT_TRUE(bytes.compare(0, head.size(), head) == 0);
  // An entry is the time and the file name on one line, then each given line, each ending in
  // "\r\n".
  EXPECT_EQ(bytes.substr(head.size()), "\r\n9.12.2026 7:45:03 tavmos.sta\r\n1,2,OK\r\n");
}

TEST_F(TerminalFilesTest, TheLogIsMadeWithItsFolderAndAFailedWriteIsReported) {
  // Neither folder above terminal.log exists yet; Add makes them.
  const fs::path file = env.root / "c" / "new" / "terminal.log";
  TerminalLog log(file);
  EXPECT_TRUE(log.Add(EncodeDateTime(2026, 1, 2, 0, 0, 0), kLogNoStatus));
  EXPECT_EQ(Bytes(file), "2.1.2026 0:00:00 neni tavmos.sta\r\n");

  FailingFileSystem failing(PosixFileSystem());
  // FailWrite(1) makes the next write fail; Add reports false and leaves the file as it was.
  failing.FailWrite(1);
  ScopedFileSystem scoped(failing);
  EXPECT_FALSE(log.Add(Now(), kLogStatus));
  EXPECT_EQ(Bytes(file), "2.1.2026 0:00:00 neni tavmos.sta\r\n");
}

}  // namespace
}  // namespace jidelna
