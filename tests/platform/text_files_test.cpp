// Text files as they come from outside: told apart when missing, a folder, unreadable or in another
// encoding, never with an exception; lines appended without touching what a file holds.
#include "platform/text_files.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "dbf/file_io.h"
#include "platform/codec.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;

// Each test gets a fresh folder named after the process, emptied first in case a crashed run left
// one behind, and removed again afterwards.
class TextFilesTest : public testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() / ("text_files_" + std::to_string(::getpid()));
    fs::remove_all(folder);
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(folder); }

  // Write always replaces the same Output.txt in binary mode, so the file holds exactly the given
  // bytes with no line-end translation.
  fs::path Write(const std::string& bytes) {
    const fs::path file = folder / "Output.txt";
    std::ofstream(file, std::ios::binary | std::ios::trunc) << bytes;
    return file;
  }
  // Bytes reads a file back whole, byte for byte, to compare it exactly.
  static std::string Bytes(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  fs::path folder;
};

TEST_F(TextFilesTest, AnswerFilesInAnotherEncodingAreToldApart) {
  // One answer record, written as two adjacent literals that the compiler joins.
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
  // Each case is read twice: with the encoding check asked for, and without it, where every case,
  // even empty or UTF-16 bytes with NULs kept by the explicit length, reads.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path file = Write(c.bytes);
    EXPECT_EQ(ReadTextFile(file, true).status, c.status);
    EXPECT_EQ(ReadTextFile(file).status, TextFileStatus::Read);  // only when asked for
  }
  // A UTF-8 mark alone is enough for WrongEncoding; the expected messages are built in UTF-8 and
  // converted to cp1250 as the program shows them.
  const TextFileReading utf8 = ReadTextFile(Write("\xEF\xBB\xBFQ\r\n"), true);
  EXPECT_EQ(ReadProblemText(utf8, "Output.txt"),
            Utf8ToCp1250("Soubor Output.txt není v očekávaném kódování Windows-1250 (je zřejmě v UTF-8 nebo "
                         "UTF-16). Zkontrolujte nastavení programu, který ho zapsal."));
  // CRLF, LF and a lone CR each end a line, and a last line without any ending still counts,
  // giving four lines.
  EXPECT_EQ(ReadTextFile(Write("a\r\nb\nc\rd")).lines, (std::vector<std::string>{"a", "b", "c", "d"}));
}

TEST_F(TextFilesTest, AFileThatCannotBeReadIsNamedAndNeverThrows) {
  const fs::path inner = folder / "Output.txt";
  // A folder named Output.txt with a subfolder inside, so a plain remove would not clear it.
  fs::create_directories(inner / "inside");
  TextFileReading reading;
  ASSERT_NO_THROW(reading = ReadTextFile(inner, true));
  EXPECT_EQ(reading.status, TextFileStatus::Folder);
  EXPECT_EQ(ReadProblemText(reading, "c:\\lusena\\term\\Output.txt"),
            Utf8ToCp1250("Soubor c:\\lusena\\term\\Output.txt nelze použít: je to složka."));
  // LoadTextLines gives no lines at all for a folder, not an empty list.
  EXPECT_EQ(LoadTextLines(inner), std::nullopt);
  fs::remove_all(inner);

  // Once the folder is gone, the same path reads as Missing.
  EXPECT_EQ(ReadTextFile(inner).status, TextFileStatus::Missing);
  EXPECT_EQ(ReadProblemText(ReadTextFile(inner), "Output.txt"), Utf8ToCp1250("Soubor Output.txt neexistuje."));

  const fs::path file = Write("Q0001\r\n");
  FailingFileSystem failing(PosixFileSystem());
  failing.FailRead(1);
  // While `scoped` lives, file reads go through `failing`, set to make a read fail, so an existing
  // file comes back Unreadable.
  ScopedFileSystem scoped(failing);
  reading = ReadTextFile(file);
  EXPECT_EQ(reading.status, TextFileStatus::Unreadable);
  EXPECT_EQ(ReadProblemText(reading, "Output.txt"), Utf8ToCp1250("Soubor Output.txt nelze přečíst."));
}

TEST_F(TextFilesTest, AppendedLinesLeaveWhatTheFileHeld) {
  const fs::path file = folder / "log.txt";
  // Appending to a file that does not exist creates it, and each line ends with CRLF.
  EXPECT_TRUE(AppendTextLines(file, {"first"}));
  EXPECT_EQ(Bytes(file), "first\r\n");
  // The file now ends without a line end; the next append supplies one first, so "no line end"
  // stays a line of its own.
  std::ofstream(file, std::ios::binary | std::ios::app) << "no line end";
  EXPECT_TRUE(AppendTextLines(file, {"second", "third"}));
  EXPECT_EQ(Bytes(file), "first\r\nno line end\r\nsecond\r\nthird\r\n");

  FailingFileSystem failing(PosixFileSystem());
  // A failed write makes AppendTextLines return false and leaves the earlier bytes untouched.
  failing.FailWrite(1);
  ScopedFileSystem scoped(failing);
  EXPECT_FALSE(AppendTextLines(file, {"lost"}));
  EXPECT_EQ(Bytes(file), "first\r\nno line end\r\nsecond\r\nthird\r\n");
}

}  // namespace
}  // namespace jidelna
