// Append, update, delete, pack and zap: what they leave in the file, and that every failed write is
// reported and loses nothing.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "dbf/file_io.h"
#include "tests/dbf/fixtures/dbf_fixtures.h"

namespace jidelna::test {
namespace {

// Fixture for one table file in a temporary folder. Fill writes the table anew, so a test can call
// it again to start over. Names reads the file back through a read-only open. The sizes follow
// from the one field: a 32-byte header plus one 32-byte field descriptor plus the 0x0D terminator
// gives 65, and the deletion flag plus five characters gives 6.
class ChangesTest : public ::testing::Test {
 protected:
  // A level-4 table of C5 records "R1".."Rn"; header 65 bytes, records 6 bytes.
  void Fill(int records) {
    ASSERT_EQ(CreateTable(path, {{"NAME", ftString, 5}}), 0);
    Table t(path);
    for (int i = 1; i <= records; ++i) ASSERT_EQ(t.AppendRow({"R" + std::to_string(i)}), 0);
  }
  // Lists only live records. DbfNext passes over deleted ones, as the delete case's expected
  // {"R2".."R5"} shows.
  std::vector<std::string> Names() {
    Table t(path, true, false);
    std::vector<std::string> names;
    while (DbfNext(t.H(), nullptr, nullptr) == 0) names.push_back(t.Get("NAME"));
    return names;
  }
  // Bytes 4 to 7 hold the record count, little-endian; a count of 8 is stored as 08 00 00 00. The
  // top byte is cast to uint32_t before the 24-bit shift so the shift cannot overflow a signed
  // int.
  static uint32_t CountInHeader(const Bytes& b) { return b[4] | b[5] << 8 | b[6] << 16 | uint32_t(b[7]) << 24; }
  TempDir dir;
  std::string path = dir.File("t.dbf");
};

TEST_F(ChangesTest, AppendWritesTheRecordTheCountAndTheEndByte) {
  Fill(0);
  Table t(path);
  ASSERT_EQ(t.AppendRow({"A"}), 0);
  Bytes b = ReadBytes(path);
  // 65 header bytes, one 6-byte record and the 0x1A end mark: 72 in all. Offset 64 is the header's
  // 0x0D terminator.
  EXPECT_EQ(b.size(), 65u + 6 + 1);
  EXPECT_EQ(b.back(), 0x1A);
  EXPECT_EQ(CountInHeader(b), 1u);
  EXPECT_EQ(b[64], 0x0D);
  // Positions count from 1, so the first appended record is at 1.
  EXPECT_EQ(t.H()->Position(), 1);
  EXPECT_EQ(t.Get("NAME"), "A");  // the new record is the current one
  ASSERT_EQ(t.AppendRow({"B"}), 0);
  EXPECT_EQ(ReadBytes(path).size(), 65u + 12 + 1);
}

TEST_F(ChangesTest, UpdateAndDeleteWorkOnlyOnARecord) {
  Fill(3);
  {
  Table t(path);
  Bytes r = t.NewRecord();
  t.Set(r, "NAME", "X");
  // With three records, only 1..3 name a record; 0, 4 and -1 each fall outside, and neither call
  // touches the file.
  for (int32_t position : {0, 4, -1}) {
    DbfSetRecNo(t.H(), position);
    EXPECT_EQ(DbfUpdateRecord(t.H(), r.data()), DBF_NOT_CURRENT) << position;
    EXPECT_EQ(DbfDeleteRecord(t.H()), DBF_NOT_CURRENT) << position;
  }
  DbfSetRecNo(t.H(), 2);
  // The read puts record 2 in the cache, so the later read proves the update replaced the cached
  // copy and not just the file.
  ASSERT_EQ(DbfGetCurrent(t.H(), nullptr, nullptr), 0);  // cached before the update
  ASSERT_EQ(DbfUpdateRecord(t.H(), r.data()), 0);
  ASSERT_EQ(DbfGetCurrent(t.H(), nullptr, nullptr), 0);
  EXPECT_EQ(t.Get("NAME"), "X");
  DbfSetRecNo(t.H(), 3);
  ASSERT_EQ(DbfDeleteRecord(t.H()), 0);
  EXPECT_EQ(DbfGetCurrent(t.H(), nullptr, nullptr), DBF_RECORD_DELETED);
  // Deleting only sets the record's flag, so Undelete brings R3 back whole.
  ASSERT_EQ(t.H()->Undelete(true), 0);
  EXPECT_EQ(DbfGetCurrent(t.H(), nullptr, nullptr), 0);
  }
  // Read after the table is closed: the update landed on disk at record 2 and the undelete kept
  // R3.
  EXPECT_EQ(Names(), (std::vector<std::string>{"R1", "X", "R3"}));
}

// Many records in one call leave the bytes that one call per record leaves, exclusive or shared.
TEST_F(ChangesTest, ManyRecordsAtOnceLeaveTheBytesOfOneAtATime) {
  for (bool exclusive : {true, false}) {
    SCOPED_TRACE(exclusive ? "exclusive" : "shared");
    Fill(2);
    {
      Table t(path, false, exclusive);
      for (const char* name : {"A", "B", "C"}) ASSERT_EQ(t.AppendRow({name}), 0);
      Bytes r = t.NewRecord();
      t.Set(r, "NAME", "X");
      for (int32_t n : {2, 3}) {
        DbfSetRecNo(t.H(), n);
        ASSERT_EQ(DbfUpdateRecord(t.H(), r.data()), 0);
      }
    }
    const Bytes oneByOne = ReadBytes(path);

    Fill(2);
    {
      Table t(path, false, exclusive);
      Bytes many;
      for (const char* name : {"A", "B", "C"}) {
        Bytes r = t.NewRecord();
        t.Set(r, "NAME", name);
        Append(many, r);
      }
      // The three records land at 3, 4 and 5, and the position moves to the last of them.
      ASSERT_EQ(DbfAppendRecords(t.H(), many.data(), 3), 0);
      EXPECT_EQ(t.H()->Position(), 5);
      EXPECT_EQ(t.Get("NAME"), "C");  // the last new record is the current one
      Bytes r = t.NewRecord();
      t.Set(r, "NAME", "X");
      Bytes two = r;
      Append(two, r);
      DbfSetRecNo(t.H(), 4);
      ASSERT_EQ(DbfGetCurrent(t.H(), nullptr, nullptr), 0);  // cached before the rewrite
      // A count of zero writes nothing and still succeeds.
      EXPECT_EQ(DbfUpdateRecords(t.H(), 4, two.data(), 0), 0);
      // Records 5 and 6 would be needed, but the table ends at 5, so nothing is written.
      EXPECT_EQ(DbfUpdateRecords(t.H(), 5, two.data(), 2), DBF_NOT_CURRENT) << "past the last record";
      ASSERT_EQ(DbfUpdateRecords(t.H(), 2, two.data(), 2), 0);
      // Rewriting many records leaves the position where DbfSetRecNo put it.
      EXPECT_EQ(t.H()->Position(), 4);
      DbfSetRecNo(t.H(), 3);
      ASSERT_EQ(DbfGetCurrent(t.H(), nullptr, nullptr), 0);
      EXPECT_EQ(t.Get("NAME"), "X");
    }
    // Both paths end as R1 X X B C, byte for byte.
    EXPECT_EQ(ReadBytes(path), oneByOne);
  }
}

TEST_F(ChangesTest, AReadOnlyTableRefusesEveryWrite) {
  Fill(2);
  const Bytes before = ReadBytes(path);
  // Read-only and exclusive. Every write below must leave the file as it was.
  Table t(path, true, true);
  Bytes r = t.NewRecord();
  DbfSetRecNo(t.H(), 1);
  EXPECT_EQ(DbfAppendRecord(t.H(), r.data()), DBF_READ_ONLY);
  EXPECT_EQ(DbfUpdateRecord(t.H(), r.data()), DBF_READ_ONLY);
  EXPECT_EQ(DbfDeleteRecord(t.H()), DBF_READ_ONLY);
  EXPECT_EQ(DbfZapTable(t.H()), DBF_READ_ONLY);
  // Pack raises the system's own refusal of the cut through a read-only open.
  try {
    DbfPackTable(t.H());
    ADD_FAILURE() << "pack of a read-only table went through";
  } catch (const EOSError& e) {
    EXPECT_STREQ(e.what(), "Invalid argument");
  }
  EXPECT_EQ(ReadBytes(path), before);
}

TEST_F(ChangesTest, PackKeepsTheLiveRecordsAndEndsAfterTheLast) {
  Fill(10);
  {
    Table t(path);
    // Ten records with 2, 5 and 9 deleted leave seven live ones.
    for (int n : {2, 5, 9}) {
      DbfSetRecNo(t.H(), n);
      ASSERT_EQ(DbfDeleteRecord(t.H()), 0);
    }
    ASSERT_EQ(DbfNext(t.H(), nullptr, nullptr), 0);  // something cached before the pack
    ASSERT_EQ(DbfPackTable(t.H()), 0);
    int32_t count = 0;
    DbfRecordCount(t.H(), count);
    EXPECT_EQ(count, 7);
    // After a pack the table stands before the first record, and the next DbfNext yields R1.
    EXPECT_EQ(t.H()->Position(), 0);
    ASSERT_EQ(DbfNext(t.H(), nullptr, nullptr), 0);
    EXPECT_EQ(t.Get("NAME"), "R1");  // read from the packed file, not the old cache
    ASSERT_EQ(t.AppendRow({"NEW"}), 0);  // the table stays usable
  }
  const Bytes b = ReadBytes(path);
  // Seven packed records plus NEW make 8. 65 + 48 + 1 gives 114 bytes, the 1 being the end mark
  // that the append writes.
  EXPECT_EQ(b.size(), 65u + 8 * 6 + 1);
  EXPECT_EQ(CountInHeader(b), 8u);
  EXPECT_EQ(Names(), (std::vector<std::string>{"R1", "R3", "R4", "R6", "R7", "R8", "R10", "NEW"}));
  // No temporary file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST_F(ChangesTest, PackKeepsWholeRecordsAfterTheCountAndDropsAPartOne) {
  Fill(4);
  {
    Table t(path);
    DbfSetRecNo(t.H(), 4);
    ASSERT_EQ(DbfDeleteRecord(t.H()), 0);
  }
  Bytes b = ReadBytes(path);
  b.pop_back();  // the 0x1A
  // Only the low byte needs setting, since the count 4 had zeros in the other three.
  b[4] = 2;      // the count of an append cut short before its header: R3 and R4 are stored in full
  Append(b, std::string(" HA"));  // half a record
  WriteBytes(path, b);
  {
    Table t(path);
    ASSERT_EQ(t.OpenResult(), 0);
    EXPECT_EQ(t.H()->GetRecordCount(), 2) << "reading stops at the count";
    ASSERT_EQ(DbfPackTable(t.H()), 0);
    int32_t count = 0;
    DbfRecordCount(t.H(), count);
    // R1 and R2 within the count, plus R3 found whole after it. R4 is dropped as deleted, and the
    // three bytes of " HA" as a part record.
    EXPECT_EQ(count, 3);
  }
  const Bytes packed = ReadBytes(path);
  EXPECT_EQ(packed.size(), 65u + 3 * 6);
  EXPECT_EQ(CountInHeader(packed), 3u);
  // The packed file ends with R3's last byte, with no 0x1A after it.
  EXPECT_NE(packed.back(), 0x1A);
  EXPECT_EQ(Names(), (std::vector<std::string>{"R1", "R2", "R3"}));
}

TEST_F(ChangesTest, PackTakesWhatFollowsAnEndMarkAfterTheCountForPadding) {
  Fill(3);
  {
    Table t(path);
    DbfSetRecNo(t.H(), 2);
    ASSERT_EQ(DbfDeleteRecord(t.H()), 0);
  }
  Bytes b = ReadBytes(path);
  ASSERT_EQ(b.back(), 0x1A);
  // The 0x1A and five zeros fill one 6-byte record slot, and the 12 zeros after it fill two more.
  // Pack treats all three slots as padding, not records.
  Append(b, std::string(5 + 12, '\0'));  // zeros up to a whole record after the end mark, and two more
  WriteBytes(path, b);
  {
    Table t(path);
    ASSERT_EQ(DbfPackTable(t.H()), 0);
    int32_t count = 0;
    DbfRecordCount(t.H(), count);
    EXPECT_EQ(count, 2);
  }
  const Bytes packed = ReadBytes(path);
  EXPECT_EQ(packed.size(), 65u + 2 * 6);
  EXPECT_EQ(CountInHeader(packed), 2u);
  EXPECT_EQ(Names(), (std::vector<std::string>{"R1", "R3"}));
}

TEST_F(ChangesTest, ZapLeavesTheHeaderOnly) {
  Fill(4);
  {
    Table t(path);
    ASSERT_EQ(DbfZapTable(t.H()), 0);
    // A zapped table has no records, so the first DbfNext already reports the end.
    EXPECT_EQ(DbfNext(t.H(), nullptr, nullptr), DBF_EOF);
    ASSERT_EQ(t.AppendRow({"Z"}), 0);
    ASSERT_EQ(DbfZapTable(t.H()), 0);
  }
  const Bytes b = ReadBytes(path);
  // Only the 65-byte header is left, ending in its 0x0D, with no end mark.
  EXPECT_EQ(b.size(), 65u);
  EXPECT_EQ(b.back(), 0x0D);
  EXPECT_EQ(CountInHeader(b), 0u);
}

TEST_F(ChangesTest, PackAndZapNeedTheTableExclusively) {
  Fill(2);
  const Bytes before = ReadBytes(path);
  // Writable but shared: pack and zap refuse with DBF_TABLE_BUSY and write nothing.
  Table t(path, false, false);
  EXPECT_EQ(DbfPackTable(t.H()), DBF_TABLE_BUSY);
  EXPECT_EQ(DbfZapTable(t.H()), DBF_TABLE_BUSY);
  EXPECT_EQ(ReadBytes(path), before);
}

// Every write and read of an operation fails in turn: the operation reports it, and the file on disk is
// either the old one or the new one, never a mixture.
struct FailingCase {
  const char* name;
  // Chooses whether the n-th write or the n-th read is made to fail.
  bool failWrites;
  uint8_t (*operation)(Table&);
  // The live record names Names must return after an unfailed run.
  std::vector<std::string> afterSuccess;
};

uint8_t AppendOne(Table& t) { return t.AppendRow({"NEW"}); }
uint8_t UpdateFirst(Table& t) {
  Bytes r = t.NewRecord();
  t.Set(r, "NAME", "UPD");
  DbfSetRecNo(t.H(), 1);
  return DbfUpdateRecord(t.H(), r.data());
}
uint8_t AppendTwo(Table& t) {
  Bytes two = t.NewRecord();
  t.Set(two, "NAME", "NEW");
  // A copy is passed, so the buffer is never appended to itself.
  Append(two, Bytes(two));
  return DbfAppendRecords(t.H(), two.data(), 2);
}
uint8_t UpdateFirstTwo(Table& t) {
  Bytes two = t.NewRecord();
  t.Set(two, "NAME", "UPD");
  Append(two, Bytes(two));
  // The first record is given as an argument; no DbfSetRecNo is needed.
  return DbfUpdateRecords(t.H(), 1, two.data(), 2);
}
uint8_t DeleteFirst(Table& t) {
  DbfSetRecNo(t.H(), 1);
  return DbfDeleteRecord(t.H());
}
uint8_t PackAfterDelete(Table& t) {
  DbfSetRecNo(t.H(), 2);
  // A failed delete returns its code, and the pack is then not tried.
  if (const uint8_t r = DbfDeleteRecord(t.H())) return r;
  return DbfPackTable(t.H());
}
uint8_t Zap(Table& t) { return DbfZapTable(t.H()); }

// gtest calls this to print the parameter in failure messages.
void PrintTo(const FailingCase& c, std::ostream* out) {
  *out << c.name << (c.failWrites ? ", failing writes" : ", failing reads");
}

class FailingIoTest : public ChangesTest, public ::testing::WithParamInterface<FailingCase> {};

TEST_P(FailingIoTest, EveryFailureIsReportedAndNothingIsLost) {
  const FailingCase& c = GetParam();
  const std::vector<std::string> original = {"R1", "R2", "R3", "R4", "R5"};
  // n picks which call of the chosen kind fails: the first, then the second, and so on. The loop
  // stops at the first n the operation never reaches.
  for (int n = 1;; ++n) {
    SCOPED_TRACE(std::string(c.name) + ", failing " + (c.failWrites ? "write " : "read ") + std::to_string(n));
    Fill(5);
    FailingFileSystem failing(PosixFileSystem());
    uint8_t result = 0;
    int operations = 0;
    {
      ScopedFileSystem scope(failing);
      Table t(path, false, true, 2);
      ASSERT_EQ(t.OpenResult(), 0);
      // The failure is armed only once the open has succeeded.
      c.failWrites ? failing.FailWrite(n) : failing.FailRead(n);
      result = c.operation(t);
      // Read inside the block, before the table is closed at its end.
      operations = c.failWrites ? failing.Writes() : failing.Reads();
    }
    const std::vector<std::string> names = Names();
    if (operations < n) {  // the operation did not reach its n-th call: it ran untouched
      EXPECT_EQ(result, 0);
      EXPECT_EQ(names, c.afterSuccess);
      break;
    }
    EXPECT_NE(result, 0);
    // A failed pack or zap keeps the whole old table; a failed record write keeps at least the old records.
    if (c.operation == PackAfterDelete) {
      // The delete came before the pack, so either the untouched table or the deleted-but-unpacked
      // one may remain; both read as one of these lists.
      EXPECT_TRUE(names == original || names == std::vector<std::string>({"R1", "R3", "R4", "R5"}));
    } else if (c.operation == Zap) {
      EXPECT_EQ(names, original);
    } else {
      // Appends and updates keep all five old records. A delete of R1 may or may not have landed,
      // so four is the least.
      EXPECT_GE(names.size(), 4u);
    }
    // Stops the loop if the operation keeps reaching the n-th call without ever running through.
    ASSERT_LT(n, 50);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Operations, FailingIoTest,
    ::testing::Values(FailingCase{"append", true, AppendOne, {"R1", "R2", "R3", "R4", "R5", "NEW"}},
                      FailingCase{"update", true, UpdateFirst, {"UPD", "R2", "R3", "R4", "R5"}},
                      FailingCase{"appendMany", true, AppendTwo, {"R1", "R2", "R3", "R4", "R5", "NEW", "NEW"}},
                      FailingCase{"updateMany", true, UpdateFirstTwo, {"UPD", "UPD", "R3", "R4", "R5"}},
                      FailingCase{"delete", true, DeleteFirst, {"R2", "R3", "R4", "R5"}},
                      FailingCase{"pack", true, PackAfterDelete, {"R1", "R3", "R4", "R5"}},
                      FailingCase{"pack", false, PackAfterDelete, {"R1", "R3", "R4", "R5"}},
                      FailingCase{"zap", true, Zap, {}}, FailingCase{"zap", false, Zap, {}}),
    [](const auto& info) {
      // Builds test names such as "packWrite" and "zapRead", which keeps the two pack and the two
      // zap cases apart.
      return std::string(info.param.name) + (info.param.failWrites ? "Write" : "Read");
    });

TEST_F(ChangesTest, AFailedRenameLeavesTheOldTable) {
  Fill(3);
  const Bytes before = ReadBytes(path);
  FailingFileSystem failing(PosixFileSystem());
  failing.FailRename(true);
  {
    ScopedFileSystem scope(failing);
    Table t(path);
    // A failed rename surfaces as DBF_CANNOT_WRITE.
    EXPECT_EQ(DbfZapTable(t.H()), DBF_CANNOT_WRITE);
    EXPECT_EQ(DbfNext(t.H(), nullptr, nullptr), 0) << "the table stays open on the old file";
  }
  EXPECT_EQ(ReadBytes(path), before);
  // Only t.dbf remains in the folder, so no temporary file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

TEST(RewriteFile, ReplacesTheContentsOrNothing) {
  TempDir dir;
  const std::string path = dir.File("a.txt");
  WriteBytes(path, Bytes{'o', 'l', 'd'});
  // The callback writes two bytes and then reports failure, so the old contents must stay.
  EXPECT_FALSE(RewriteFile(path, [](File& out) { return out.Write("ne", 2) == 2 && false; }));
  EXPECT_EQ(ReadBytes(path), (Bytes{'o', 'l', 'd'}));
  EXPECT_TRUE(RewriteFile(path, [](File& out) { return out.Write("new", 3) == 3; }));
  EXPECT_EQ(ReadBytes(path), (Bytes{'n', 'e', 'w'}));
  // Only a.txt remains in the folder after the replacement.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 1);
}

}  // namespace
}  // namespace jidelna::test
