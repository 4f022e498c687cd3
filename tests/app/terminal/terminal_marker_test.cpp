// The marker file of the last full send and the exchange's logs.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/terminal/terminal_log.h"
#include "app/terminal/terminal_marker.h"
#include "dbf/paths.h"
#include "tests/app/terminal/fixtures/terminal_fake.h"

namespace jidelna {
namespace {

using test::ReadLinesOf;
using test::WriteLinesTo;

// Each test gets fresh surroundings whose clock is set to the given date and time; the marker path
// is resolved through LocalPath exactly as the application resolves it.
class TerminalMarkerTest : public testing::Test {
 protected:
  test::TerminalSurroundings env{EncodeDateTime(2026, 12, 9, 7, 45, 3)};
  std::filesystem::path marker = LocalPath(kTerminalMarkerFile);
};

// LocalPath and the surroundings must agree on where the marker lives; the other tests rely on
// env.Marker() naming the same file.
TEST_F(TerminalMarkerTest, LivesUnderTheDriveRoot) { EXPECT_EQ(marker, env.Marker()); }

TEST_F(TerminalMarkerTest, WrittenAndReadBack) {
  // Before anything is written the reading is Absent, not Damaged: a missing file and a bad file
  // are kept apart.
  EXPECT_EQ(ReadTerminalMarker(marker).status, MarkerStatus::Absent);
  // An empty text means the marker can be written; the next test shows this check also makes the
  // marker's folder.
  ASSERT_EQ(TerminalMarkerWriteProblem(marker), "");
  ASSERT_TRUE(WriteTerminalMarker(marker, {EncodeDate(2026, 12, 9), "07:45:03", EncodeDate(2026, 12, 7)}));
  // Both dates are stored as eight digits yyyymmdd and the time text is stored exactly as given,
  // one value per line: send date, time, Monday.
  EXPECT_EQ(ReadLinesOf(marker), (std::vector<std::string>{"20261209", "07:45:03", "20261207"}));

  const MarkerReading r = ReadTerminalMarker(marker);
  ASSERT_EQ(r.status, MarkerStatus::Valid);
  EXPECT_EQ(r.marker.sendDate, EncodeDate(2026, 12, 9));
  EXPECT_EQ(r.marker.monday, EncodeDate(2026, 12, 7));
  // Existence says nothing about content: a Damaged marker also counts as existing, as the next
  // test checks.
  EXPECT_TRUE(TerminalMarkerExists(marker));

  // DeleteTerminalMarker reports success with true, after which the file is gone.
  EXPECT_TRUE(DeleteTerminalMarker(marker));
  EXPECT_FALSE(TerminalMarkerExists(marker));
}

// A valid marker needs three lines and two real eight-digit dates; a short file, an empty or
// seven-character third line, an impossible month or day, a separated first date or a blank inside
// a date each make it Damaged.
TEST_F(TerminalMarkerTest, DamagedWithoutThirdLineOrWithABadDate) {
  const std::vector<std::string> damaged[] = {
      {},
      {"20261209"},
      {"20261209", "07:45:03"},
      {"20261209", "07:45:03", ""},
      {"20261209", "07:45:03", "2026127"},
      {"20261209", "07:45:03", "20261332"},   // month 13
      {"20261209", "07:45:03", "20260230"},   // 30 February
      {"2026-12-9", "07:45:03", "20261207"},  // line 1 bad
      {"20261209", "07:45:03", "2026 207"},
  };
  std::filesystem::create_directories(marker.parent_path());
  for (const auto& lines : damaged) {
    WriteLinesTo(marker, lines);
    EXPECT_EQ(ReadTerminalMarker(marker).status, MarkerStatus::Damaged) << testing::PrintToString(lines);
    // A damaged marker still exists, so callers that only ask for existence treat it like a
    // present one.
    EXPECT_TRUE(TerminalMarkerExists(marker));
  }
  // A folder under the marker's name cannot be read: damaged as well, never an exception.
  std::filesystem::remove(marker);
  // A directory in place of the file makes the read fail at the file system level; the reading
  // must turn that into Damaged.
  std::filesystem::create_directories(marker / "inside");
  MarkerReading reading;
  ASSERT_NO_THROW(reading = ReadTerminalMarker(marker));
  EXPECT_EQ(reading.status, MarkerStatus::Damaged);
  // A directory under the marker's name also counts as an existing marker.
  EXPECT_TRUE(TerminalMarkerExists(marker));
}

TEST_F(TerminalMarkerTest, CanWriteMakesTheFolderAndLeavesNoTrace) {
  ASSERT_FALSE(std::filesystem::exists(marker.parent_path() / "_kdy.slo"));
  EXPECT_EQ(TerminalMarkerWriteProblem(marker), "");
  EXPECT_FALSE(std::filesystem::exists(marker));
  // A single entry left in the folder shows that the write check removes whatever it probed with.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(marker.parent_path()), {}), 1);  // term/ only
}

// The marker's parent path is a regular file, so neither the check nor the write can make the
// folder.
TEST_F(TerminalMarkerTest, CannotWriteWhereTheFolderIsAFile) {
  const std::filesystem::path blocked = env.root / "x" / "_kdy.slo";
  WriteLinesTo(env.root / "x", {"not a folder"});
  EXPECT_NE(TerminalMarkerWriteProblem(blocked), "");
  // The write reports the blocked folder by returning false rather than by throwing.
  EXPECT_FALSE(WriteTerminalMarker(blocked, {EncodeDate(2026, 12, 9), "07:45:03", EncodeDate(2026, 12, 7)}));
}

TEST_F(TerminalMarkerTest, LogIsExtendedAndNeverTruncated) {
  const std::filesystem::path file = LocalPath(kTerminalLogFile);
  EXPECT_EQ(file, env.Log());
  std::filesystem::create_directories(file.parent_path());
  WriteLinesTo(file, {"earlier line"});

  // TerminalLog appends, so a second log on the same file continues after the first log's entries
  // and the earlier line is kept.
  TerminalLog log(file);
  log.Add(Now(), " topc.CFG", {"Y"});
  log.Add(Now(), kLogStatus, {"1,2,OK"});
  TerminalLog again(file);
  // An entry given no lines writes its stamp line only; Now() gives the surroundings' clock, which
  // is why both earlier entries carry the fixture's time.
  again.Add(EncodeDateTime(2026, 12, 10, 8, 0, 0), kLogNoStatus);

  // The stamp has no leading zeros in day, month or hour, and the label is joined to it as given,
  // its own leading blank being the only separator.
  EXPECT_EQ(ReadLinesOf(file), (std::vector<std::string>{
                                   "earlier line",
                                   "9.12.2026 7:45:03 topc.CFG",
                                   "Y",
                                   "9.12.2026 7:45:03 tavmos.sta",
                                   "1,2,OK",
                                   "10.12.2026 8:00:00 neni tavmos.sta",
                               }));
}

}  // namespace
}  // namespace jidelna
