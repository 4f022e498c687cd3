// The engine's small routines and its message table.
#include <gtest/gtest.h>

#include "dbf/engine.h"
#include "tests/dbf/fixtures/dbf_fixtures.h"

namespace jidelna::test {
namespace {

// A single letter becomes the root of that drive. Other non-empty text gets one trailing backslash
// unless it already ends in one, and empty text stays empty.
TEST(Support, AddPathDelimiter) {
  const std::pair<std::string, std::string> cases[] = {
      {"C", "C:\\"}, {"z", "z:\\"}, {"data", "data\\"}, {"data\\", "data\\"}, {"", ""}, {"1", "1\\"},
  };
  for (const auto& [in, out] : cases) EXPECT_EQ(AddPathDelimiter(in), out) << in;
}

TEST(Support, FindBytesInFileAcrossChunksAndAtTheEnd) {
  TempDir dir;
  const std::string path = dir.File("f.bin");
  Bytes bytes(20000, 'x');
  bytes[8191] = 0x1A;  // a pair cut by the first chunk boundary
  bytes[8192] = 0x1A;
  bytes.back() = 0x1A;  // half a pair at the very end
  WriteBytes(path, bytes);
  FileOpenStatus status;
  auto file = PosixFileSystem().Open(path, FileAccess::Read, FileLock::None, status);
  ASSERT_TRUE(file);
  const uint8_t pair[2] = {0x1A, 0x1A};
  // A search from 8191 still finds the pair that straddles the chunk boundary. Starting at 8192 is
  // already inside that pair, the lone 0x1A at the end is only half a pair, and a start at or past
  // the end finds nothing, so all of these give -1.
  struct { int64_t start; int64_t found; } cases[] = {{0, 8191}, {8191, 8191}, {8192, -1}, {19999, -1}, {20000, -1},
                                                      {99999, -1}};
  for (const auto& c : cases) EXPECT_EQ(FindBytesInFile(*file, c.start, pair, 2), c.found) << c.start;
}

TEST(Support, SmallRoutines) {
  EXPECT_EQ(SwapBytes32(0x11223344u), 0x44332211u);
  EXPECT_EQ(SwapBytes64(0x1122334455667788ull), 0x8877665544332211ull);
  const uint8_t blanks[] = {' ', 'a', ' ', ' '};
  // Only the first n bytes are counted, so the first two bytes hold one blank.
  EXPECT_EQ(CountChar(blanks, 4, ' '), 3);
  EXPECT_EQ(CountChar(blanks, 2, ' '), 1);
  EXPECT_STREQ(BoolToText(true), "True");
  EXPECT_STREQ(BoolToText(false), "False");
}

TEST(Support, EveryCodeHasItsMessage) {
  // Code 0 has an empty message, and 0x80 | 30 gives the same text as 30, so the high bit does not
  // change which message is chosen.
  const std::pair<uint8_t, const char*> cases[] = {
      {0, ""}, {1, "Access denied"}, {2, "Cannot open file"}, {19, "The cursor is positioned on a record that has been deleted"},
      {20, "Table is read only"}, {24, "Table is busy"}, {29, "Begin of file"}, {30, "End of file"},
      {40, "Table crypted"}, {42, "Invalid handle"}, {48, "Invalid database file"},
      {50, "Invalid database checksum or invalid crypt algorithm"}, {61, "Unexpected identifier"},
      {0x80 | 30, "End of file"},
  };
  for (const auto& [code, text] : cases) EXPECT_STREQ(EngineErrorMessage(code), text) << int(code);
  // Every code from 1 to 62 must have some text.
  for (int code = 1; code <= 62; ++code) EXPECT_STRNE(EngineErrorMessage(static_cast<uint8_t>(code)), "") << code;
  // Code 0 raises nothing, while a non-zero code throws EDatabaseError carrying that code's
  // message.
  EXPECT_NO_THROW(RaiseDbfError(0));
  try {
    RaiseDbfError(DBF_INVALID_FILE);
    FAIL();
  } catch (const EDatabaseError& e) {
    EXPECT_STREQ(e.what(), "Invalid database file");
  }
}

}  // namespace
}  // namespace jidelna::test
