// The bytes of a table: creation at each level, the create mapping, and every field encoding.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "dbf/file_io.h"
#include "dbf/filter_parser.h"
#include "tests/dbf/fixtures/dbf_fixtures.h"

namespace jidelna::test {
namespace {

// Each test gets its own temporary directory, with path naming the table file inside it.
class FormatTest : public ::testing::Test {
 protected:
  TempDir dir;
  std::string path = dir.File("t.dbf");
};

// The version is byte 0 of the file, and byte29 is byte 29. headerLength and recordLength are the
// little-endian words at bytes 8–9 and 10–11. The descriptors give each field as type, length and
// decimals.
struct LayoutCase {
  int level;
  std::vector<FieldDef> fields;
  uint8_t version, byte29;
  uint16_t headerLength, recordLength;
  std::vector<std::string> descriptors;  // "C 10.0"
};

// Builds the native type letter, then length.decimals, as in "N 19.4".
std::string DescribeField(const TDsCustomField* f) {
  return std::string(1, f->GetNativeType()) + " " + std::to_string(f->GetLength()) + "." +
         std::to_string(f->GetDecimals());
}

// Worked example for level 4 with a 10-character text and a float: the header is 32 bytes, plus 32
// per descriptor, plus 1 terminator, which gives 97. The record is 1 leading byte plus 10 plus 19,
// which gives 30. Level 7 uses 68 plus 48 per descriptor plus 1, so two fields give 165, and the
// float becomes an 8-byte O field. Level 9 produces the same header as a plain table.
TEST_F(FormatTest, CreationWritesTheLayoutOfEachLevel) {
  const std::vector<FieldDef> textAndFloat = {{"NAZEV", ftString, 10}, {"CASTKA", ftFloat}};
  const LayoutCase cases[] = {
      {4, textAndFloat, 0x03, 0x00, 97, 30, {"C 10.0", "N 19.4"}},
      {3, textAndFloat, 0x03, 0x00, 97, 30, {"C 10.0", "N 19.4"}},
      {5, textAndFloat, 0x05, 0x57, 97, 31, {"C 10.0", "N 20.4"}},
      {7, textAndFloat, 0x04, 0x00, 68 + 96 + 1, 19, {"C 10.0", "O 8.0"}},
      {4, {{"POZN", ftMemo}}, 0x8B, 0x57, 65, 11, {"M 10.0"}},
      {3, {{"POZN", ftMemo}}, 0x83, 0x00, 65, 11, {"M 10.0"}},
      {5, {{"POZN", ftMemo}}, 0x8B, 0x57, 65, 11, {"M 10.0"}},
      {7, {{"POZN", ftMemo}}, 0x8C, 0x00, 68 + 48 + 1, 11, {"M 10.0"}},
      {9, {{"A", ftMemo}}, 0x03, 0x00, 65, 11, {"M 10.0"}},
      {7, {{"I", ftInteger}, {"A", ftAutoInc}, {"T", ftDateTime}, {"G", ftDBaseOle}}, 0x04, 0, 68 + 4 * 48 + 1, 27,
       {"I 4.0", "+ 4.0", "@ 8.0", "G 10.0"}},
      {4, {{"S", ftSmallint}, {"I", ftInteger}, {"L", ftBoolean}, {"D", ftDate}, {"T", ftTime}, {"DT", ftDateTime}},
       0x03, 0, 32 + 6 * 32 + 1, 1 + 6 + 11 + 1 + 8 + 11 + 30, {"N 6.0", "N 11.0", "L 1.0", "D 8.0", "C 11.0", "C 30.0"}},
      // B fields are no memo fields of the header, so the version stays that of a plain table.
      {5, {{"G", ftGraphic}, {"O", ftDBaseOle}}, 0x05, 0x57, 97, 21, {"B 10.0", "B 10.0"}},
      {4, {{"G", ftGraphic}}, 0x8B, 0x57, 65, 11, {"M 10.0"}},
  };
  for (const LayoutCase& c : cases) {
    SCOPED_TRACE("level " + std::to_string(c.level) + ", first field " + c.fields[0].name);
    // With no records, the file is the header plus one trailing byte. The header's last byte is
    // 0x0D and the file's last byte is 0x1A.
    ASSERT_EQ(CreateTable(path, c.fields, c.level), 0);
    const Bytes bytes = ReadBytes(path);
    ASSERT_EQ(bytes.size(), c.headerLength + 1u);
    EXPECT_EQ(bytes[0], c.version);
    EXPECT_EQ(bytes[29], c.byte29);
    EXPECT_EQ(bytes[8] | bytes[9] << 8, c.headerLength);
    EXPECT_EQ(bytes[10] | bytes[11] << 8, c.recordLength);
    EXPECT_EQ(bytes[c.headerLength - 1], 0x0D);
    EXPECT_EQ(bytes.back(), 0x1A);
    Table t(path);
    ASSERT_EQ(t.OpenResult(), 0);
    ASSERT_EQ(t.H()->Header()->FieldCount(), static_cast<int>(c.descriptors.size()));
    for (size_t i = 0; i < c.descriptors.size(); ++i)
      EXPECT_EQ(DescribeField(t.H()->Header()->GetField(static_cast<int>(i))), c.descriptors[i]);
    // No memo file is created, even for tables with memo fields.
    EXPECT_FALSE(std::filesystem::exists(dir.File("t.dbt")));  // no memo file is created
  }
}

TEST_F(FormatTest, LevelSevenWritesTheDriverShortName) {
  // At level 7, the driver's short name is read from offset 32 as a NUL-terminated string, and
  // byte 29 stays 0. At level 5, the same code page is written into byte 29 instead, as the 0x1F
  // that the code-page list below gives for it.
  ASSERT_EQ(CreateTable(path, {{"A", ftString, 5}}, 7, dBASE_CSY_cp852), 0);
  const Bytes bytes = ReadBytes(path);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes.data() + 32)), "DB852CZ0");
  EXPECT_EQ(bytes[29], 0);
  ASSERT_EQ(CreateTable(path, {{"A", ftString, 5}}, 5, dBASE_CSY_cp852), 0);
  EXPECT_EQ(ReadBytes(path)[29], 0x1F);
}

TEST_F(FormatTest, BcdPrecisionAndSizeMapToNumericOnlyWhenTheyFit) {
  // Each row is a precision, a size and the resulting field. A pair that fits keeps its values, as
  // 12,2 gives N 12.2 and 20,18 gives N 20.18. The rest, such as a precision of 21, 20,19 or 3,2,
  // fall back to N 20.4.
  struct { int precision, size; std::string expected; } cases[] = {
      {12, 2, "N 12.2"}, {21, 2, "N 20.4"}, {20, 19, "N 20.4"}, {3, 2, "N 20.4"}, {1, 0, "N 1.0"}, {20, 18, "N 20.18"}, {20, 19, "N 20.4"},
      {20, 0, "N 20.0"},
  };
  for (const auto& c : cases) {
    ASSERT_EQ(CreateTable(path, {{"B", ftBCD, c.size, c.precision}}), 0);
    Table t(path);
    EXPECT_EQ(DescribeField(t.H()->Header()->GetField(0)), c.expected) << c.precision << "," << c.size;
  }
}

TEST_F(FormatTest, LongNamesAreCutToTenCharacters) {
  // Names are cut to 10 characters. FindField ignores case, but an 11-character name is not cut
  // before the search, so it finds nothing.
  ASSERT_EQ(CreateTable(path, {{"ABCDEFGHIJKLMN", ftString, 3}}), 0);
  Table t(path);
  EXPECT_EQ(t.H()->Header()->GetField(0)->GetName(), "ABCDEFGHIJ");
  EXPECT_NE(t.H()->Header()->FindField("abcdefghij"), nullptr);
  EXPECT_EQ(t.H()->Header()->FindField("abcdefghijk"), nullptr);
}

// One field of `type` and `length` holding `stored`, read back.
struct ReadCase {
  // The native type letter and the length and decimals written into the single descriptor.
  char type;
  uint8_t length;
  uint8_t decimals;
  // The raw field bytes placed after the record's leading byte.
  Bytes stored;
  // Whether GetData reports that it delivered a value, kept apart from isNull.
  bool delivered;
  bool isNull;
  std::string value;  // the accessor's view
};

// Copies the characters of a string into a byte vector.
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

void PrintTo(const ReadCase& c, std::ostream* out) {
  *out << c.type << "(" << int{c.length} << "," << int{c.decimals} << ") holding "
       << ::testing::PrintToString(std::string(c.stored.begin(), c.stored.end())) << " reads " << c.value
       << (c.delivered ? "" : ", not delivered") << (c.isNull ? ", null" : "");
}

class FieldReadTest : public FormatTest, public ::testing::WithParamInterface<ReadCase> {};

TEST_P(FieldReadTest, DecodesTheStoredBytes) {
  const ReadCase& c = GetParam();
  // The file is built by hand: a 65-byte header for one field and a single record of 1 + length
  // bytes whose leading byte is a blank, followed by 0x1A.
  Bytes file = Header32(0x03, 1, 32 + 32 + 1, static_cast<uint16_t>(1 + c.length));
  Append(file, Descriptor("F", c.type, c.length, c.decimals));
  file.push_back(0x0D);
  file.push_back(' ');
  Append(file, c.stored);
  file.push_back(0x1A);
  WriteBytes(path, file);
  Table t(path);
  ASSERT_EQ(t.OpenResult(), 0);
  // DbfNext is given no buffers, and GetData below is passed no record, so it reads the record
  // DbfNext made current.
  ASSERT_EQ(DbfNext(t.H(), nullptr, nullptr), 0);
  TDsCustomField* f = t.H()->Header()->GetField(0);
  // The buffer is aligned and large enough for any decoded value. The memo case reads an int32
  // from it.
  alignas(8) uint8_t value[64] = {};
  bool isNull = false;
  // Delivered and null are separate outcomes. For a date, "20240230" is not delivered yet not
  // null, while blanks are null. Four blanks in a C field are both delivered and null.
  EXPECT_EQ(f->GetData(nullptr, value, isNull), c.delivered);
  EXPECT_EQ(isNull, c.isNull);
  std::string seen;
  switch (f->GetDataType()) {
    case ftString: seen = "'" + f->AsString() + "'"; break;
    case ftFloat: seen = f->AsString(); break;  // the general float text, with the decimal comma
    case ftBoolean: seen = c.delivered ? f->AsString() : "-"; break;
    case ftInteger: seen = std::to_string(f->AsInteger()); break;
    case ftDate: seen = c.delivered ? FormatDate(f->AsDateTime()) : "-"; break;
    case ftMemo: seen = std::to_string(*reinterpret_cast<int32_t*>(value)); break;
    default: seen = "?";
  }
  EXPECT_EQ(seen, c.value);
}

INSTANTIATE_TEST_SUITE_P(
    Encodings, FieldReadTest,
    ::testing::Values(
        // Number text reads as amounts read it: blanks around, a decimal point or comma.
        ReadCase{'N', 8, 2, Text("   12.50"), true, false, "12,5"},
        ReadCase{'N', 8, 2, Text("12.50   "), true, false, "12,5"},
        ReadCase{'N', 8, 2, Text("   12,50"), true, false, "12,5"},
        ReadCase{'N', 8, 2, Text("  -0.75 "), true, false, "-0,75"},
        ReadCase{'N', 8, 2, Text("   -0.75"), true, false, "-0,75"},
        ReadCase{'N', 8, 2, Text("  1.2.3 "), true, false, "0"},
        ReadCase{'N', 8, 2, Text("********"), true, false, "0"},
        ReadCase{'N', 8, 2, Text("     inf"), true, false, "0"},
        ReadCase{'N', 8, 2, Text("        "), false, true, "0"},
        ReadCase{'F', 5, 0, Text("  1e3"), true, false, "0"},
        ReadCase{'D', 8, 0, Text("20240229"), true, false, "29.02.2024"},
        ReadCase{'D', 8, 0, Text("20240230"), false, false, "-"},
        ReadCase{'D', 8, 0, Text("2024 2 1"), false, false, "-"},
        ReadCase{'D', 8, 0, Text("        "), false, true, "-"},
        ReadCase{'L', 1, 0, Text("Y"), true, false, "True"},
        ReadCase{'L', 1, 0, Text("F"), true, false, "False"},
        ReadCase{'L', 1, 0, Text("t"), false, false, "-"},
        ReadCase{'L', 1, 0, Text("?"), false, false, "-"},
        ReadCase{'L', 1, 0, Text(" "), false, true, "-"},
        ReadCase{'I', 4, 0, Bytes{0x80, 0, 0, 1}, true, false, "1"},
        ReadCase{'I', 4, 0, Bytes{0x7F, 0xFF, 0xFF, 0xFF}, true, false, "-1"},
        ReadCase{'I', 4, 0, Bytes{0, 0, 0, 0}, false, true, "0"},
        ReadCase{'I', 4, 0, Text("    "), false, true, "0"},
        ReadCase{'C', 4, 0, Text("AB  "), true, false, "'AB'"},
        ReadCase{'C', 4, 0, Text("    "), true, true, "' '"},
        ReadCase{'C', 4, 0, Bytes{'A', 0, 'B', ' '}, true, false, "'A'"},
        ReadCase{'M', 10, 0, Text("         7"), true, false, "7"},
        ReadCase{'M', 10, 0, Text("      abc "), true, false, "0"}));

TEST_F(FormatTest, EveryTypeRoundTripsThroughItsEncoding) {
  // Level 7 with N declared as a BCD of size 2 and precision 8, so N is stored as 8 characters
  // with 2 decimals. A is not set and takes its value from the new record.
  ASSERT_EQ(CreateTable(path, {{"C", ftString, 6}, {"N", ftBCD, 2, 8}, {"D", ftDate}, {"L", ftBoolean},
                               {"I", ftInteger}, {"A", ftAutoInc}, {"T", ftDateTime}, {"O", ftFloat}},
                        7),
            0);
  Table t(path);
  ASSERT_EQ(t.OpenResult(), 0);
  TDsCustomHeader* h = t.H()->Header();
  Bytes r = t.NewRecord();
  const int32_t day = DateToDayNumber(EncodeDate(2025, 9, 1));
  const int32_t minus = -42;
  // The extra 3600000 ms is one hour, which is why the decoded hour is 1.
  const double amount = -12.345, ms = 739130.0 * 86400000.0 + 3600000.0, pi = 3.25;
  // The boolean is passed as an int16 holding -1.
  const int16_t yes = -1;
  ASSERT_EQ(h->FindField("C")->SetData("\xD8\xEDzek", r.data()), 0);
  ASSERT_EQ(h->FindField("N")->SetData(&amount, r.data()), 0);
  ASSERT_EQ(h->FindField("D")->SetData(&day, r.data()), 0);
  ASSERT_EQ(h->FindField("L")->SetData(&yes, r.data()), 0);
  ASSERT_EQ(h->FindField("I")->SetData(&minus, r.data()), 0);
  ASSERT_EQ(h->FindField("T")->SetData(&ms, r.data()), 0);
  ASSERT_EQ(h->FindField("O")->SetData(&pi, r.data()), 0);
  ASSERT_EQ(DbfAppendRecord(t.H(), r.data()), 0);
  ASSERT_EQ(DbfFirst(t.H()), 0);
  ASSERT_EQ(DbfNext(t.H(), nullptr, nullptr), 0);
  EXPECT_EQ(h->FindField("C")->AsString(), "\xD8\xEDzek");  // "Řízek" in cp1250
  // Offset 7 is the record's leading byte plus the 6 bytes of C. -12.345 is written with 2
  // decimals as -12.35, right-aligned in 8 characters.
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data() + 7), 8), "  -12.35");  // rounded, right-aligned
  EXPECT_DOUBLE_EQ(h->FindField("N")->AsFloat(), -12.35);
  EXPECT_EQ(FormatDate(h->FindField("D")->AsDateTime()), "01.09.2025");
  EXPECT_TRUE(h->FindField("L")->AsBoolean());
  EXPECT_EQ(h->FindField("I")->AsInteger(), -42);
  EXPECT_EQ(h->FindField("A")->AsInteger(), 1);  // a new record's + field holds 1
  EXPECT_DOUBLE_EQ(h->FindField("O")->AsFloat(), 3.25);
  int hour = 0, minute = 0, second = 0, msec = 0;
  DecodeTime(h->FindField("T")->AsDateTime(), hour, minute, second, msec);
  EXPECT_EQ(hour, 1);
}

TEST_F(FormatTest, NullWritesBlanksExceptBinaryTypes) {
  ASSERT_EQ(CreateTable(path, {{"C", ftString, 3}, {"I", ftInteger}, {"T", ftDateTime}}, 7), 0);
  Table t(path);
  // Every byte starts as 'x', so each byte a null write changes shows. C becomes 3 blanks, while I
  // (4 bytes) and T (8 bytes) become zero bytes: 15 bytes after the leading one.
  Bytes r(static_cast<size_t>(t.H()->GetRecordLength()), 'x');
  for (int i = 0; i < 3; ++i) ASSERT_EQ(t.H()->Header()->GetField(i)->SetData(nullptr, r.data()), 0);
  EXPECT_EQ(Bytes(r.begin() + 1, r.end()), (Bytes{' ', ' ', ' ', 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST_F(FormatTest, ZeroBytesInBinaryFieldsAreNullForTheFilter) {
  ASSERT_EQ(CreateTable(path, {{"I", ftInteger}, {"A", ftAutoInc}, {"T", ftDateTime}}, 7), 0);
  Table t(path);
  TDsCustomHeader* h = t.H()->Header();
  Bytes r = t.NewRecord();
  const int32_t seven = 7;
  const double ms = 739130.0 * 86400000.0;
  ASSERT_EQ(h->FindField("I")->SetData(&seven, r.data()), 0);
  ASSERT_EQ(h->FindField("T")->SetData(&ms, r.data()), 0);
  ASSERT_EQ(DbfAppendRecord(t.H(), r.data()), 0);
  // The second record sets I, A and T to null, so all three hold zero bytes, while the first keeps
  // 7, A's initial 1, and a date-time.
  for (const char* name : {"I", "A", "T"}) ASSERT_EQ(h->FindField(name)->SetData(nullptr, r.data()), 0);
  ASSERT_EQ(DbfAppendRecord(t.H(), r.data()), 0);
  // Which of the two records each text shows.
  const std::pair<const char*, std::vector<bool>> cases[] = {
      {"i=NULL", {false, true}},         {"a=NULL", {false, true}},          {"t=NULL", {false, true}},
      {"i<>NULL", {true, false}},        {"i=7", {true, false}},             {"i<>7", {false, true}},
      {"FIELD('I')=0", {false, true}},   {"FIELD('A')=0", {false, true}},    {"a=1", {true, false}},
  };
  // To the filter, zero bytes in these fields are NULL, so "i=NULL" shows only record 2. FIELD()
  // reads the same bytes as 0, so "FIELD('I')=0" also shows only record 2.
  for (const auto& [text, shown] : cases) {
    TDsDbParser parser(t.H());
    parser.SetExpression(text);
    ASSERT_EQ(DbfFirst(t.H()), 0);
    for (bool expected : shown) {
      ASSERT_EQ(DbfNext(t.H(), nullptr, nullptr), 0);
      EXPECT_EQ(parser.IsTrue(), expected) << text << " on record " << t.H()->Position();
    }
  }
}

TEST_F(FormatTest, NumbersAndDatesThatDoNotFitAreRefused) {
  ASSERT_EQ(CreateTable(path, {{"N", ftBCD, 0, 6}, {"M", ftBCD, 2, 6}, {"D", ftDate}}), 0);
  Table t(path);
  Bytes r = t.NewRecord();
  const Bytes before = r;
  // For N(6,0), -99999 fits in 6 characters with its sign, while -999999 and 1234567 need 7. For
  // M(6,2), 999.995 rounds to 1000.00, which needs 7. An infinite value is refused too.
  struct { const char* field; double value; uint8_t code; } cases[] = {
      {"N", 1234567, DBF_VALUE_TOO_WIDE}, {"N", 123456, 0}, {"N", -99999, 0}, {"N", -999999, DBF_VALUE_TOO_WIDE},
      {"M", 999.99, 0}, {"M", 999.995, DBF_VALUE_TOO_WIDE}, {"N", 1.0 / 0.0, DBF_VALUE_TOO_WIDE},
  };
  for (const auto& c : cases) {
    Bytes work = before;
    EXPECT_EQ(t.H()->Header()->FindField(c.field)->SetData(&c.value, work.data()), c.code) << c.value;
    // A refused value must leave every byte of the record as it was.
    if (c.code) {
      EXPECT_EQ(work, before) << "a refused number leaves the field alone";
    }
  }
  // One day after 31.12.9999 is the first date refused.
  const int32_t tooLate = DateToDayNumber(EncodeDate(9999, 12, 31)) + 1;
  EXPECT_EQ(t.H()->Header()->FindField("D")->SetData(&tooLate, r.data()), DBF_VALUE_TOO_WIDE);
  EXPECT_STREQ(EngineErrorMessage(DBF_VALUE_TOO_WIDE), "Value does not fit the field");
}

TEST_F(FormatTest, NumbersAreWrittenWithTheFieldsDecimalsRightAligned) {
  ASSERT_EQ(CreateTable(path, {{"N", ftBCD, 0, 6}, {"M", ftBCD, 2, 6}}), 0);
  Table t(path);
  // Worked examples: 0.125 is stored as 0.12, 2.5 as 2 and 3.5 as 4. -0.004 keeps its sign as
  // -0.00, while -0.0 is written without one. Every value is padded on the left to 6 characters.
  struct { const char* field; double value; const char* stored; } cases[] = {
      {"M", 0, "  0.00"},    {"M", -0.0, "  0.00"},  {"M", 999, "999.00"},  {"M", -5, " -5.00"},
      {"M", 32.5, " 32.50"}, {"M", -0.004, " -0.00"}, {"M", 0.125, "  0.12"}, {"N", -99999, "-99999"},
      {"N", 7, "     7"},    {"N", 2.5, "     2"},    {"N", 3.5, "     4"},
  };
  for (const auto& c : cases) {
    Bytes r = t.NewRecord();
    TDsCustomField* field = t.H()->Header()->FindField(c.field);
    ASSERT_EQ(field->SetData(&c.value, r.data()), 0) << c.value;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(r.data()) + field->Offset(), 6), c.stored) << c.value;
  }
}

TEST_F(FormatTest, TextGoesThroughTheTablesCodePage) {
  // The table is created with the cp852 code page and written through it. Offset 66 is the first
  // text byte, after the 65-byte header and the record's leading byte. The cp1250 letter is stored
  // as '#'.
  ASSERT_EQ(CreateTable(path, {{"C", ftString, 4}}, 4, dBASE_CSY_cp852), 0);
  {
    Table t(path, false, true, 10, false, dBASE_CSY_cp852);
    ASSERT_EQ(t.AppendRow({"\xE8" "a"}), 0);  // "ča" in cp1250
  }
  Bytes bytes = ReadBytes(path);
  EXPECT_EQ(bytes[66], '#');
  EXPECT_EQ(bytes[67], 'a');
  // Replacing byte 66 with 0x9F lets the read below show that the cp852 letter comes back as plain
  // 'c', while a table opened without the code page returns the byte unchanged.
  bytes[66] = 0x9F;  // č in cp852
  WriteBytes(path, bytes);
  {
    Table t(path, true, false, 10, false, dBASE_CSY_cp852);
    ASSERT_EQ(DbfNext(t.H(), nullptr, nullptr), 0);
    EXPECT_EQ(t.Get("C"), "ca");
  }
  Table ansi(path, true, false);
  ASSERT_EQ(DbfNext(ansi.H(), nullptr, nullptr), 0);
  EXPECT_EQ(ansi.Get("C"), "\x9F" "a");
}

TEST_F(FormatTest, ADescriptorAreaThatCannotBeReadOpensWithTheFieldsRead) {
  ASSERT_EQ(CreateTable(path, {{"A", ftString, 5}, {"B", ftString, 3}}), 0);
  {
    Table t(path);
    ASSERT_EQ(t.AppendRow({"abc", "x"}), 0);
  }
  // Only the second read fails. The table still opens, with no fields but with the record count
  // from the header, and DbfNext still moves to the record.
  FailingFileSystem failing(PosixFileSystem());
  ScopedFileSystem scope(failing);
  failing.FailRead(2);  // the header is the first read, the descriptor area the second
  Table t(path, true, false);
  ASSERT_EQ(t.OpenResult(), 0);
  EXPECT_EQ(t.H()->Header()->FieldCount(), 0);
  EXPECT_EQ(t.H()->GetRecordCount(), 1);
  EXPECT_EQ(DbfNext(t.H(), nullptr, nullptr), 0);
}

TEST_F(FormatTest, DosLatinCodePagesReadLettersWithoutTheirDiacritics) {
  ASSERT_EQ(CreateTable(path, {{"C", ftString, 8}}), 0);
  {
    Table t(path);
    ASSERT_EQ(t.AppendRow({"M?ller"}), 0);
  }
  Bytes bytes = ReadBytes(path);
  // Offset 67 is the second character of the text, the "?" written above.
  bytes[66 + 1] = 0x81;  // ü in cp437 and cp850
  WriteBytes(path, bytes);
  Table t(path, true, false, 10, false, dBASE_DEU_cp437);
  ASSERT_EQ(DbfNext(t.H(), nullptr, nullptr), 0);
  EXPECT_EQ(t.Get("C"), "Muller");

  struct Case {
    int cp;
    uint8_t byte;
    char read;
  } cases[] = {
      {dBASE_ENU_cp850, 0x9A, 'U'},    // Ü
      {dBASE_NOR_cp865, 0x9B, 'o'},    // ø
      {dBASE_PTG_cp860, 0x84, 'a'},    // ã
      {dBASE_FRC_cp863, 0x8D, '#'},    // the double low line of 863: no letter
      {dBASE_TRK_cp857, 0x9F, 's'},    // ş
      {Paradox_ISL_861, 0x97, 'Y'},    // Ý
      {pdx_ISO_L_2_Czech, 0xE8, 'c'},  // č
      {dBASE_ENU_cp437, 0xE1, '#'},    // ß is no letter with a diacritic
      {dBASE_ENU_cp437, 0xB0, '#'},    // a block
      {dBASE_ELL_GR437, 0x81, '#'},    // Greek: no Latin letters
  };
  // Each row checks one byte of a code page's table against the character it must read as, with
  // '#' where the byte has no plain letter.
  for (const Case& c : cases)
    EXPECT_EQ(GetCodePage(c.cp).dbfToAnsi[c.byte], static_cast<uint8_t>(c.read)) << c.cp << " " << int(c.byte);
}

TEST(CodePages, IdentityAndDosTablesFollowTheList) {
  int identities = 0;
  // For each code page, the test counts those whose two tables both map every byte to itself,
  // which must total 53. Every table must keep each byte below 0x7F unchanged.
  for (int cp = 0; cp < kCodePageCount; ++cp) {
    const CodePageInfo& info = GetCodePage(cp);
    bool identity = true;
    for (int b = 0; b < 256; ++b) identity = identity && info.dbfToAnsi[b] == b && info.ansiToDbf[b] == b;
    identities += identity;
    for (int b = 0; b < 0x7F; ++b) EXPECT_EQ(info.dbfToAnsi[b], b);
  }
  EXPECT_EQ(identities, 53);
  struct { int cp; uint8_t id; const char* name; } listed[] = {
      {Access_General, 0x5A, "ACCGEN"}, {ascii_ANSI, 0x57, "DBWINUS0"}, {dBASE_CSY_cp852, 0x1F, "DB852CZ0"},
      {dBASE_ENU_cp437, 0x1B, "DB437US0"}, {FoxPro_Czech_1250, 0x9B, "FOXCZWIN"},
      {FoxPro_Czech_DOS895, 0x9C, "FOXCZ895"}, {WEurope_ANSI, 0x58, "DBWINWE0"},
  };
  // Each listed code page must carry this driver id and short name. 0x1F and DB852CZ0 are the
  // values the level 5 and level 7 headers above hold.
  for (const auto& l : listed) {
    EXPECT_EQ(GetCodePage(l.cp).driverId, l.id);
    EXPECT_STREQ(GetCodePage(l.cp).shortName, l.name);
  }
  EXPECT_EQ(WEurope_ANSI, 117);
  EXPECT_EQ(GetCodePage(FoxPro_Czech_DOS895).dbfToAnsi[0x87], 'c');  // č in Kamenický
}

}  // namespace
}  // namespace jidelna::test
