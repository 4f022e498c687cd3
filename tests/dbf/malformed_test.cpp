// Damaged files: each opens with its error, or reads without ever going past a record or the file.
#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstring>
#include <fstream>

#include "dbf/dataset/dataset_dbf.h"
#include "dbf/file_io.h"
#include "tests/dbf/fixtures/malformed.h"

namespace jidelna::test {

// Found by the test framework next to the type, so a case shows as its name.
void PrintTo(const MalformedMemo& c, std::ostream* out) { *out << c.name; }

namespace {

TEST(MalformedTables, EachGivesItsError) {
  TempDir dir;
  const std::string path = dir.File("bad.dbf");
  for (const MalformedTable& c : MalformedTables()) {
    SCOPED_TRACE(c.name);
    WriteBytes(path, c.bytes);
    TDbfHandle* handle = nullptr;
    EXPECT_EQ(DbfOpenTable(path, true, false, nullptr, handle), c.openCode);
    if (c.openCode != 0) {
      EXPECT_EQ(handle, nullptr);
      continue;
    }
    ASSERT_NE(handle, nullptr);
    // Every record and every field reads without going past the file (the sanitizers watch).
    int records = 0;
    while (DbfNext(handle, nullptr, nullptr) == 0) {
      ++records;
      for (int i = 0; i < handle->Header()->FieldCount(); ++i) handle->Header()->GetField(i)->AsString();
    }
    EXPECT_EQ(records, handle->GetRecordCount());
    DbfCloseTable(handle);
  }
  EXPECT_STREQ(EngineErrorMessage(DBF_INVALID_FILE), "Invalid database file");
}

// A fuzzer found the first: the stored double was cast to a day number without a look at its size.
TEST(MalformedTables, DateTimesOutsideTheCalendarReadAsNoDate) {
  TempDir dir;
  const std::string path = dir.File("dt.dbf");
  const double noon = DateToDayNumber(EncodeDate(2024, 3, 5)) * 86400000.0 + 43200000.0;
  const struct {
    double stored;
    bool isDate;
  } cases[] = {{1.28055e+66, false}, {-1.28055e+66, false}, {std::nan(""), false},
               {HUGE_VAL, false},    {43200000.0, false},   {3652060 * 86400000.0, false},
               {noon, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.stored);
    ASSERT_EQ(CreateTable(path, {{"KDY", ftDateTime}}, 7), 0);
    {
      Table t(path);
      ASSERT_EQ(t.AppendRow({}), 0);
    }
    Bytes bytes = ReadBytes(path);
    uint64_t bits;
    std::memcpy(&bits, &c.stored, 8);
    bits = SwapBytes64(bits);
    std::memcpy(bytes.data() + (bytes[8] | bytes[9] << 8) + 1, &bits, 8);
    WriteBytes(path, bytes);

    Table t(path, true, false);
    ASSERT_EQ(DbfNext(t.H(), nullptr, nullptr), 0);
    const TDsCustomField* field = t.H()->Header()->GetField(0);
    EXPECT_EQ(field->AsDateTime(), c.isDate ? TDateTime(EncodeDate(2024, 3, 5).value + 0.5) : TDateTime());

    TDsDatabase database;
    database.SetDatabaseName(dir.Path());
    TDsDbfTable table;
    table.SetDatabase(&database);
    table.SetTableName("dt.dbf");
    table.Open();
    TField& kdy = table.FieldByName("KDY");
    EXPECT_EQ(kdy.IsNull(), !c.isDate);
    EXPECT_EQ(kdy.AsString(), c.isDate ? "05.03.2024 12:00:00" : "");
    EXPECT_EQ(kdy.AsInteger(), c.isDate ? static_cast<int>(EncodeDate(2024, 3, 5).value) : 0);
    table.Close();
  }
}

// A table cut short by a full disk or a copy broken off, in the middle of its fourth record of five: it
// opens with the three whole records, an append goes after them, and a pack leaves a sound table.
TEST(MalformedTables, ATableCutShortOpensWithWhatItHoldsAndPackRepairsIt) {
  TempDir dir;
  const std::string path = dir.File("cut.dbf");
  ASSERT_EQ(CreateTable(path, {{"ID", ftInteger}, {"JMENO", ftString, 6}}), 0);
  {
    Table t(path);
    for (int i = 1; i <= 5; ++i) ASSERT_EQ(t.AppendRow({std::to_string(i), "n" + std::to_string(i)}), 0);
  }
  Bytes bytes = ReadBytes(path);
  const int headerLength = bytes[8] | bytes[9] << 8, recordLength = bytes[10] | bytes[11] << 8;
  bytes.resize(static_cast<size_t>(headerLength + 3 * recordLength + 5));
  WriteBytes(path, bytes);
  auto ids = [](Table& t) {
    std::vector<std::string> seen;
    DbfFirst(t.H());
    while (DbfNext(t.H(), nullptr, nullptr) == 0) seen.push_back(t.Get("ID") + t.Get("JMENO"));
    return seen;
  };
  {
    Table t(path, true, false);
    ASSERT_EQ(t.OpenResult(), 0);
    EXPECT_EQ(t.H()->GetRecordCount(), 3);
    EXPECT_EQ(ids(t), (std::vector<std::string>{"1n1", "2n2", "3n3"}));
  }
  {
    Table t(path);
    ASSERT_EQ(t.OpenResult(), 0);
    ASSERT_EQ(DbfSetRecNo(t.H(), 2), 0);
    ASSERT_EQ(DbfDeleteRecord(t.H()), 0);
    ASSERT_EQ(DbfPackTable(t.H()), 0);
  }
  bytes = ReadBytes(path);
  EXPECT_EQ(bytes.size(), static_cast<size_t>(headerLength + 2 * recordLength));
  EXPECT_EQ(bytes[4], 2);
  {
    Table t(path);
    ASSERT_EQ(t.AppendRow({"6", "n6"}), 0);
    EXPECT_EQ(ids(t), (std::vector<std::string>{"1n1", "3n3", "6n6"}));
  }
  // Cut again, this time an append is the first write: it goes right after the whole records.
  bytes = ReadBytes(path);
  bytes.resize(bytes.size() - 3);
  WriteBytes(path, bytes);
  {
    Table t(path);
    ASSERT_EQ(t.AppendRow({"7", "n7"}), 0);
  }
  Table t(path, true, false);
  EXPECT_EQ(ids(t), (std::vector<std::string>{"1n1", "3n3", "7n7"}));
  EXPECT_EQ(ReadBytes(path).size(), static_cast<size_t>(headerLength + 3 * recordLength + 1));
}

// Other programs write logical fields wider than one byte: the first byte holds the value, and a write
// blanks the rest of the field.
TEST(MalformedTables, AWiderLogicalFieldOpensAndKeepsItsValueInTheFirstByte) {
  TempDir dir;
  const std::string path = dir.File("wide.dbf");
  Bytes b = Header32(0x03, 3, 32 + 2 * 32 + 1, 1 + 3 + 2);
  Append(b, Descriptor("OK", 'L', 3));
  Append(b, Descriptor("X", 'C', 2));
  b.push_back(0x0D);
  for (const char* record : {" T  ab", " N  cd", "    e "}) Append(b, std::string(record));
  b.push_back(0x1A);
  WriteBytes(path, b);
  Table t(path);
  ASSERT_EQ(t.OpenResult(), 0);
  std::vector<std::string> seen;
  while (DbfNext(t.H(), nullptr, nullptr) == 0) seen.push_back(t.Get("OK") + "|" + t.Get("X"));
  EXPECT_EQ(seen, (std::vector<std::string>{"T|ab", "F|cd", "|e"}));
  Bytes r = t.NewRecord();
  ASSERT_EQ(t.Set(r, "OK", "F"), 0);
  ASSERT_EQ(t.Set(r, "X", "zz"), 0);
  ASSERT_EQ(DbfAppendRecord(t.H(), r.data()), 0);
  const Bytes stored = ReadBytes(path);
  EXPECT_EQ(std::string(stored.end() - 7, stored.end() - 1), " F  zz");
}

// A binary number that no amount can be is the dataset's error, not an exception from the money type.
TEST(MalformedTables, BinaryNumbersBeyondAnyAmountAreNoAmount) {
  TempDir dir;
  ASSERT_EQ(CreateTable(dir.File("o.dbf"), {{"KC", ftFloat}}, 7), 0);
  TDsDatabase database;
  database.SetDatabaseName(dir.Path());
  TDsDbfTable table;
  table.SetDatabase(&database);
  table.SetTableName("o.dbf");
  table.Open();
  for (double stored : {1e300, -1e17, HUGE_VAL, std::nan(""), 1234.5}) {
    SCOPED_TRACE(stored);
    table.Append();
    table.FieldByName("KC").SetAsFloat(stored);
    table.Post();
    if (stored == 1234.5) {
      EXPECT_EQ(table.FieldByName("KC").AsMoney(), Money::FromHellers(123450));
    } else {
      EXPECT_THROW(table.FieldByName("KC").AsMoney(), EDatabaseError);
    }
  }
  table.Close();
}

class MemoTest : public ::testing::TestWithParam<MalformedMemo> {};

TEST_P(MemoTest, SizeAndReadEndOnEveryInput) {
  const MalformedMemo& c = GetParam();
  TempDir dir;
  const std::string table = dir.File("m.dbf");
  WriteBytes(table, TableWithMemo(c.version, c.block));
  if (!c.memo.empty()) WriteBytes(dir.File(c.version == 0xF5 ? "m.fpt" : "m.dbt"), c.memo);
  TDbfHandle* h = nullptr;
  ASSERT_EQ(DbfOpenTable(table, true, false, nullptr, h), 0) << "a missing memo file is no error at open";
  ASSERT_EQ(DbfNext(h, nullptr, nullptr), 0);
  uint32_t size = 12345;
  EXPECT_EQ(DbfGetBlobSize(h, nullptr, 1, size), c.sizeCode);
  if (c.sizeCode == 0) {
    EXPECT_EQ(size, c.size);
    std::vector<uint8_t> data(size + 16);
    uint32_t got = 0;
    EXPECT_EQ(DbfReadBlob(h, nullptr, 1, 0, size, data.data(), got), 0);
    EXPECT_EQ(got, size);
    EXPECT_EQ(DbfReadBlob(h, nullptr, 1, 0, size + 16, data.data(), got), c.block > 0 ? DBF_END_OF_BLOB : 0)
        << "no read past the memo's data";
    EXPECT_EQ(got, size);
  } else {
    uint32_t got = 0;
    uint8_t data[64];
    EXPECT_EQ(DbfReadBlob(h, nullptr, 1, 0, sizeof data, data, got), c.sizeCode);
  }
  DbfCloseTable(h);
}

INSTANTIATE_TEST_SUITE_P(Memos, MemoTest, ::testing::ValuesIn(MemoCases()), [](const auto& info) {
  std::string name;
  for (char ch : info.param.name) name += std::isalnum(static_cast<unsigned char>(ch)) ? ch : '_';
  return name;
});

TEST(Memo, KindFollowsByte29AndTextIsRead) {
  TempDir dir;
  const std::string table = dir.File("m.dbf");
  // Version 0x03 with byte 29 = 0 is dBASE III: text from the block start up to 1A 1A.
  Bytes memo(512, 0);
  memo[20] = 0x00;
  memo[21] = 0x02;  // block size 512 for the dBASE IV reading
  Append(memo, Bytes{0xFF, 0xFF, 0x08, 0x00, 13, 0, 0, 0});
  Append(memo, std::string("Obed\x1A\x1A"));
  WriteBytes(dir.File("m.dbt"), memo);
  struct { uint8_t byte29; std::string text; } cases[] = {{0, std::string("\xFF\xFF\x08\x00\x0D\0\0\0Obed", 12)},
                                                          {0x57, "Obed\x1A"}};
  for (const auto& c : cases) {
    WriteBytes(table, TableWithMemo(0x03, 1, c.byte29));
    TDbfHandle* h = nullptr;
    ASSERT_EQ(DbfOpenTable(table, true, false, nullptr, h), 0);
    ASSERT_EQ(DbfNext(h, nullptr, nullptr), 0);
    uint32_t size = 0, got = 0;
    ASSERT_EQ(DbfGetBlobSize(h, nullptr, 1, size), 0);
    std::string text(size, '\0');
    ASSERT_EQ(DbfReadBlob(h, nullptr, 1, 0, size, text.data(), got), 0);
    EXPECT_EQ(text, c.text) << int(c.byte29);
    DbfCloseTable(h);
  }
}

TEST(Memo, TheMemoFileIsOpenedAsTheTableIs) {
  TempDir dir;
  const std::string table = dir.File("m.dbf"), memo = dir.File("m.dbt");
  WriteBytes(table, TableWithMemo(0x83, 1));
  Bytes text(512, 0);
  Append(text, std::string("Obed\x1A\x1A"));
  WriteBytes(memo, text);
  auto memoOpens = [&](FileLock lock) {
    FileOpenStatus status;
    return PosixFileSystem().Open(memo, FileAccess::Read, lock, status) != nullptr;
  };
  struct { bool readOnly, exclusive, othersRead, othersLock; } cases[] = {
      {true, false, true, false}, {false, false, true, false}, {false, true, false, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.readOnly ? "read-only" : "read-write") + (c.exclusive ? ", exclusive" : ", shared"));
    TDbfHandle* h = nullptr;
    ASSERT_EQ(DbfOpenTable(table, c.readOnly, c.exclusive, nullptr, h), 0);
    EXPECT_EQ(memoOpens(FileLock::Shared), c.othersRead);
    EXPECT_EQ(memoOpens(FileLock::Exclusive), c.othersLock);
    ASSERT_EQ(DbfNext(h, nullptr, nullptr), 0);
    uint32_t size = 0;
    EXPECT_EQ(DbfGetBlobSize(h, nullptr, 1, size), 0);
    EXPECT_EQ(size, 4u);
    DbfCloseTable(h);
  }
  // Held exclusively by another program, the memo file counts as missing; the table still opens.
  FileOpenStatus status;
  auto holder = PosixFileSystem().Open(memo, FileAccess::Read, FileLock::Exclusive, status);
  ASSERT_NE(holder, nullptr);
  TDbfHandle* h = nullptr;
  ASSERT_EQ(DbfOpenTable(table, true, false, nullptr, h), 0);
  ASSERT_EQ(DbfNext(h, nullptr, nullptr), 0);
  uint32_t size = 0;
  EXPECT_EQ(DbfGetBlobSize(h, nullptr, 1, size), DBF_CANNOT_SEEK);
  DbfCloseTable(h);
}

TEST(Memo, WritingBlobsChangesNothing) {
  TempDir dir;
  const std::string table = dir.File("m.dbf");
  WriteBytes(table, TableWithMemo(0x8B, 3, 0x57));
  const Bytes before = ReadBytes(table);
  TDbfHandle* h = nullptr;
  ASSERT_EQ(DbfOpenTable(table, false, true, nullptr, h), 0);
  EXPECT_EQ(DbfOpenBlob(h, nullptr, 1), 0);
  EXPECT_EQ(DbfWriteBlob(h, nullptr, 1, 0, 3, "abc"), 0);
  EXPECT_EQ(DbfTruncateBlob(h, nullptr, 1, 0), 0);
  EXPECT_EQ(DbfFreeBlob(h, nullptr, 1), 0);
  DbfCloseTable(h);
  EXPECT_EQ(ReadBytes(table), before);
  EXPECT_FALSE(std::ifstream(dir.File("m.dbt")).good());
}

}  // namespace
}  // namespace jidelna::test
