// Navigation over the block cache, deleted records, positions before the first and after the last record.
#include <gtest/gtest.h>


#include "tests/dbf/fixtures/dbf_fixtures.h"

namespace jidelna::test {
namespace {

// Each test gets its own temporary directory, and `path` names the single table file inside it, so
// no state carries over between tests.
class CursorTest : public ::testing::Test {
 protected:
  // Builds a table whose only field is the integer ID and appends IDs 1 to `records`, so each
  // record's ID equals its record number. The writing handle closes when the function returns,
  // before the test opens the file again. `Fill(0)` leaves a table with a header and no records.
  void Fill(int records) {
    ASSERT_EQ(CreateTable(path, {{"ID", ftInteger}}), 0);
    Table t(path);
    for (int i = 1; i <= records; ++i) ASSERT_EQ(t.AppendRow({std::to_string(i)}), 0);
  }
  // Ids of the records that `move` reaches until it fails.
  static std::vector<int> Walk(Table& t, uint8_t (*move)(TDbfHandle*, uint8_t*, RecordInfo*), uint8_t& last) {
    std::vector<int> ids;
    while ((last = move(t.H(), nullptr, nullptr)) == 0) ids.push_back(t.H()->Header()->GetField(0)->AsInteger());
    return ids;
  }
  TempDir dir;
  std::string path = dir.File("t.dbf");
};

TEST_F(CursorTest, PriorFromTheEndLoadsBlocksEndingAtTheRecord) {
  Fill(25);
  // The last argument makes the cache hold blocks of 10 records, as the `IsCached` checks below
  // show.
  Table t(path, true, false, 10);
  ASSERT_EQ(DbfLast(t.H()), 0);
  // After `DbfLast` the position is one past the 25th record, so the first `Prior` lands on record
  // 25.
  EXPECT_EQ(t.H()->Position(), 26);
  RecordInfo info;
  ASSERT_EQ(DbfPrior(t.H(), nullptr, &info), 0);
  EXPECT_EQ(info.recNo, 25);
  // Moving backwards loads the block that ends at the record reached, 16 to 25, instead of one
  // that starts there.
  EXPECT_TRUE(t.H()->IsCached(16) && t.H()->IsCached(25) && !t.H()->IsCached(15));
  for (int i = 0; i < 9; ++i) ASSERT_EQ(DbfPrior(t.H(), nullptr, nullptr), 0);
  // The nine steps from 24 down to 16 all stay inside the cached block.
  EXPECT_EQ(t.H()->Position(), 16);
  ASSERT_EQ(DbfPrior(t.H(), nullptr, &info), 0);
  EXPECT_EQ(info.recNo, 15);
  // Stepping below 16 loads 6 to 15 and drops 16 to 25, so only one block is held at a time.
  EXPECT_TRUE(t.H()->IsCached(6) && t.H()->IsCached(15) && !t.H()->IsCached(5) && !t.H()->IsCached(16));
  DbfSetRecNo(t.H(), 3);
  ASSERT_EQ(DbfGetCurrent(t.H(), nullptr, nullptr), 0);
  // Jumping forward and reading loads the block that starts at the record, 3 to 12.
  EXPECT_TRUE(t.H()->IsCached(3) && t.H()->IsCached(12) && !t.H()->IsCached(13));
}

TEST_F(CursorTest, MovesStopAtBothEndsWithTheirCodes) {
  Fill(3);
  Table t(path, true, false, 2);
  uint8_t last = 0;
  EXPECT_EQ(Walk(t, DbfNext, last), (std::vector<int>{1, 2, 3}));
  EXPECT_EQ(last, DBF_EOF);
  // `DbfNext` leaves the position one past the last record, and repeated calls keep it there.
  EXPECT_EQ(t.H()->Position(), 4);
  EXPECT_EQ(DbfNext(t.H(), nullptr, nullptr), DBF_EOF);
  EXPECT_EQ(t.H()->Position(), 4);
  EXPECT_EQ(Walk(t, DbfPrior, last), (std::vector<int>{3, 2, 1}));
  EXPECT_EQ(last, DBF_BOF);
  // Moving backwards past record 1 leaves position 0, which `DbfGetCurrent` reports as BOF.
  // Position 4 is reported as EOF.
  EXPECT_EQ(t.H()->Position(), 0);
  EXPECT_EQ(DbfGetCurrent(t.H(), nullptr, nullptr), DBF_BOF);
  DbfSetRecNo(t.H(), 4);
  EXPECT_EQ(DbfGetCurrent(t.H(), nullptr, nullptr), DBF_EOF);
  DbfSetRecNo(t.H(), 99);  // unchecked; Prior comes back from the end
  ASSERT_EQ(DbfPrior(t.H(), nullptr, nullptr), 0);
  EXPECT_EQ(t.H()->Position(), 3);
}

TEST_F(CursorTest, AnEmptyTableHasNoRecordInEitherDirection) {
  // With no records, position 1 is already past the end, so reading there gives EOF.
  Fill(0);
  Table t(path, true, false);
  EXPECT_EQ(DbfNext(t.H(), nullptr, nullptr), DBF_EOF);
  EXPECT_EQ(DbfPrior(t.H(), nullptr, nullptr), DBF_BOF);
  EXPECT_EQ(DbfGetCurrent(t.H(), nullptr, nullptr), DBF_BOF);
  DbfSetRecNo(t.H(), 1);
  EXPECT_EQ(DbfGetCurrent(t.H(), nullptr, nullptr), DBF_EOF);
}

TEST_F(CursorTest, DeletedRecordsAreSkippedUnlessShown) {
  Fill(6);
  {
    Table t(path);
    for (int n : {1, 3, 4}) {
      DbfSetRecNo(t.H(), n);
      ASSERT_EQ(DbfDeleteRecord(t.H()), 0);
    }
    int32_t count = 0;
    DbfRecordCount(t.H(), count);
    // Deletion only marks records, so the count stays 6.
    EXPECT_EQ(count, 6);  // deleted records count
  }
  Table hidden(path, true, false, 2);
  uint8_t last = 0;
  // Deleted records are skipped in both directions, including record 1 at the very start.
  EXPECT_EQ(Walk(hidden, DbfNext, last), (std::vector<int>{2, 5, 6}));
  EXPECT_EQ(Walk(hidden, DbfPrior, last), (std::vector<int>{6, 5, 2}));
  DbfSetRecNo(hidden.H(), 3);
  RecordInfo info;
  // Reading a deleted record directly returns its own code, and `info` is still filled.
  EXPECT_EQ(DbfGetCurrent(hidden.H(), nullptr, &info), DBF_RECORD_DELETED);
  EXPECT_EQ(info.status, 3);
  EXPECT_EQ(info.deleted, 1);
}

TEST_F(CursorTest, ShownDeletedRecordsCarryTheirStatus) {
  Fill(3);
  {
    Table t(path);
    DbfSetRecNo(t.H(), 2);
    ASSERT_EQ(DbfDeleteRecord(t.H()), 0);
  }
  // The final `true` makes deleted records visible. They then read with code 0 and keep their
  // deleted flag.
  Table shown(path, true, false, 10, true);
  uint8_t last = 0;
  EXPECT_EQ(Walk(shown, DbfNext, last), (std::vector<int>{1, 2, 3}));
  DbfSetRecNo(shown.H(), 2);
  RecordInfo info;
  EXPECT_EQ(DbfGetCurrent(shown.H(), nullptr, &info), 0);
  EXPECT_EQ(info.deleted, 1);
}

TEST_F(CursorTest, TheBufferReceivesTheWholeRecord) {
  Fill(2);
  Table t(path, true, false);
  Bytes buffer(static_cast<size_t>(t.H()->GetRecordLength()), 0);
  ASSERT_EQ(DbfNext(t.H(), buffer.data(), nullptr), 0);
  // The whole record is copied into the buffer, starting with its deletion-flag byte, which is a
  // blank for a live record.
  EXPECT_EQ(buffer[0], ' ');
  bool isNull = true;
  double id = 0;  // ftInteger is N 11.0 at level 4
  ASSERT_EQ(DbfGetFieldData(t.H(), 1, buffer.data(), &id, isNull), 0);
  EXPECT_EQ(id, 1.0);
  // Field numbers start at 1, so number 2 lies past the only field and throws.
  EXPECT_THROW(DbfGetFieldData(t.H(), 2, buffer.data(), &id, isNull), std::out_of_range);
}

// A null handle is rejected before any other argument is used, so the null buffers passed here are
// never touched.
TEST_F(CursorTest, FlatFunctionsRefuseAMissingHandle) {
  TDbfHandle* none = nullptr;
  int32_t n = 0;
  bool isNull = false;
  Bytes b(8);
  EXPECT_EQ(DbfCloseTable(none), DBF_INVALID_HANDLE);
  EXPECT_EQ(DbfFirst(none), DBF_INVALID_HANDLE);
  EXPECT_EQ(DbfLast(none), DBF_INVALID_HANDLE);
  EXPECT_EQ(DbfGetRecNo(none, n), DBF_INVALID_HANDLE);
  EXPECT_EQ(DbfSetRecNo(none, 1), DBF_INVALID_HANDLE);
  EXPECT_EQ(DbfAppendRecord(none, b.data()), DBF_INVALID_HANDLE);
  EXPECT_EQ(DbfUpdateRecord(none, b.data()), DBF_INVALID_HANDLE);
  EXPECT_EQ(DbfDeleteRecord(none), DBF_INVALID_HANDLE);
  EXPECT_EQ(DbfGetFieldData(none, 1, nullptr, nullptr, isNull), DBF_INVALID_HANDLE);
  EXPECT_EQ(DbfSetFieldData(none, 1, nullptr, nullptr), DBF_INVALID_HANDLE);
}

TEST_F(CursorTest, OpeningIntoAHeldVariableChangesNothing) {
  Fill(1);
  Table t(path, true, false);
  TDbfHandle* held = t.H();
  // A non-null output variable makes the open fail and leaves both the variable and the table it
  // holds usable.
  EXPECT_EQ(DbfOpenTable(path, true, false, nullptr, held), DBF_INVALID_HANDLE);
  EXPECT_EQ(held, t.H());
  EXPECT_EQ(DbfNext(held, nullptr, nullptr), 0);
}

TEST_F(CursorTest, LocksFollowTheOpenMode) {
  Fill(1);
  // Only two shared opens can coexist; an exclusive open on either side refuses the second. Each
  // pass closes both tables when its scope ends.
  struct { bool firstExclusive, secondExclusive; uint8_t code; } cases[] = {
      {false, false, 0}, {true, false, DBF_CANNOT_OPEN}, {false, true, DBF_CANNOT_OPEN}, {true, true, DBF_CANNOT_OPEN},
  };
  for (const auto& c : cases) {
    Table first(path, false, c.firstExclusive);
    ASSERT_EQ(first.OpenResult(), 0);
    Table second(path, true, c.secondExclusive);
    EXPECT_EQ(second.OpenResult(), c.code) << c.firstExclusive << c.secondExclusive;
  }
  Table again(path, false, true);
  EXPECT_EQ(again.OpenResult(), 0) << "closing releases the lock";
  EXPECT_STREQ(EngineErrorMessage(DBF_CANNOT_OPEN), "Cannot open file");
}

TEST_F(CursorTest, TheFilterHidesRecordsFromEveryMove) {
  Fill(4);
  Table t(path, true, false, 2);
  ASSERT_EQ(DbfSetFilter(t.H(), "(ID = 2) or (ID = 4)", 0), 0);
  uint8_t last = 0;
  EXPECT_EQ(Walk(t, DbfNext, last), (std::vector<int>{2, 4}));
  EXPECT_EQ(Walk(t, DbfPrior, last), (std::vector<int>{4, 2}));
  DbfSetRecNo(t.H(), 3);
  // A record hidden by the filter reads as EOF rather than as a deleted record.
  EXPECT_EQ(DbfGetCurrent(t.H(), nullptr, nullptr), DBF_EOF);
  ASSERT_EQ(DbfClearFilter(t.H()), 0);
  // Clearing the filter makes the same position readable without moving the cursor.
  EXPECT_EQ(DbfGetCurrent(t.H(), nullptr, nullptr), 0);
}

// The file cannot be created while another open holds it: the header's first write fails with 3, and
// DbfOpenTable with the create flag fails with 2; the table is not emptied under its holder.
TEST_F(CursorTest, CreatingOverAnOpenTableIsRefused) {
  Fill(2);
  // The file is read again after its holder closes, to show the failed create changed no byte.
  const Bytes before = ReadBytes(path);
  {
    Table t(path, true, false);
    EXPECT_EQ(CreateTable(path, {{"X", ftString, 1}}), DBF_CANNOT_SEEK);
    OpenParams create;
    create.create = 1;
    TDbfHandle* handle = nullptr;
    EXPECT_EQ(DbfOpenTable(path, false, true, &create, handle), DBF_CANNOT_OPEN);
    EXPECT_EQ(handle, nullptr);
  }
  EXPECT_EQ(ReadBytes(path), before);
}

}  // namespace
}  // namespace jidelna::test
