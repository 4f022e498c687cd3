// Tables written by other dBASE tools (Debian's python3-dbf, shapelib) read field by field, and tables we
// write read by them. The tools must be installed: a missing tool fails the test.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>

#include "dbf/dataset/dataset_dbf.h"
#include "dbf/field_text.h"
#include "tests/dbf/fixtures/dbf_fixtures.h"

namespace jidelna::test {
namespace {

// status stays -1 when the pipe cannot be opened. output holds the command's standard output and
// standard error mixed together.
struct RunResult {
  int status = -1;
  std::string output;
};

// Appends 2>&1 so that error text reaches output, which each assert prints on failure. Reads in
// 4096-byte chunks until fread returns 0. status is pclose's wait status, so it is 0 only when the
// shell exits with 0; a command that is not found makes it non-zero.
RunResult RunCommand(const std::string& command) {
  RunResult result;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) return result;
  char chunk[4096];
  size_t n = 0;
  while ((n = fread(chunk, 1, sizeof chunk, pipe)) > 0) result.output.append(chunk, n);
  result.status = pclose(pipe);
  return result;
}

// Runs a Python script under Debian's interpreter, where python3-dbf lives.
RunResult Python(const TempDir& dir, const std::string& script) {
  // The script goes into the temporary directory, and the command first changes into it, so
  // relative table names in the script land there. The unnamed ofstream is destroyed at the end of
  // its statement, which flushes and closes the script before python3 reads it.
  const std::string file = dir.File("script.py");
  std::ofstream(file) << script;
  return RunCommand("cd '" + dir.Path() + "' && /usr/bin/python3 '" + file + "'");
}

// Each test gets its own TempDir. Every table and script of that test lives there.
class InteropTest : public ::testing::Test {
 protected:
  // One line per visible record: the fields' texts joined by "|" (null fields as "NULL", C as read).
  std::vector<std::string> ReadWithEngine(const std::string& path) {
    Table t(path, true, false);
    // This is an EXPECT, not an ASSERT, so a failed open still returns an empty vector. The
    // caller's comparison then shows the whole expected list as missing.
    EXPECT_EQ(t.OpenResult(), 0);
    std::vector<std::string> lines;
    if (!t.H()) return lines;
    // DbfNext returns 0 for each record it moves onto. Any other code, the end included, stops the
    // loop.
    while (DbfNext(t.H(), nullptr, nullptr) == 0) {
      std::string line;
      for (int i = 0; i < t.H()->Header()->FieldCount(); ++i) {
        const TDsCustomField* f = t.H()->Header()->GetField(i);
        if (i) line += "|";
        // The null test comes first, so Get is asked only for fields that hold a value.
        line += f->IsNull() ? "NULL" : t.Get(f->GetName());
      }
      lines.push_back(line);
    }
    return lines;
  }
  TempDir dir;
};

TEST_F(InteropTest, ReadsWhatPythonDbfWrites) {
  const RunResult r = Python(dir, R"(
import dbf, datetime
t = dbf.Table('py.dbf', 'JMENO C(12); CASTKA N(9,2); DATUM D; ZAPL L; POCET N(5,0)', dbf_type='db3', codepage='cp1250')
t.open(dbf.READ_WRITE)
t.append(('\u017dlu\u0165ou\u010dk\u00fd', 1234.5, datetime.date(2025, 9, 1), True, 42))
t.append(('Obed', -0.25, datetime.date(2000, 2, 29), False, 0))
t.append(('', None, None, None, None))
t.close()
)");
  ASSERT_EQ(r.status, 0) << r.output;
  // CASTKA has two decimals, yet the engine's text is expected without trailing zeros: 1234.5 and
  // -0.25.
  const std::vector<std::string> expected = {
      "\x8Elu\x9Dou\xE8k\xFD|1234.5|20250901|T|42",  // "Žluťoučký" in cp1250
      "Obed|-0.25|20000229|F|0",
      "NULL|NULL|NULL|F|NULL",  // python-dbf writes "?" for a null L: no value, not null
  };
  EXPECT_EQ(ReadWithEngine(dir.File("py.dbf")), expected);
}

TEST_F(InteropTest, ReadsWhatShapelibWrites) {
  // The commands are joined by &&, so the first failing tool stops the chain and its status
  // reaches the assert. NAZEV is 10 wide, so the 12-character 'Hlavni jidlo' is stored as 'Hlavni
  // jid'.
  const std::string cmd = "cd '" + dir.Path() + "' && dbfcreate sh.dbf -s NAZEV 10 -n CENA 8 2 && dbfadd sh.dbf Polevka 12.5 &&"
                          " dbfadd sh.dbf 'Hlavni jidlo' 1234.25 && dbfadd sh.dbf '' ''";
  const RunResult r = RunCommand(cmd);
  ASSERT_EQ(r.status, 0) << r.output;
  // shapelib stores a missing number as asterisks, which reads as 0.
  const std::vector<std::string> expected = {"Polevka|12.5", "Hlavni jid|1234.25", "NULL|0"};
  EXPECT_EQ(ReadWithEngine(dir.File("sh.dbf")), expected);
}

// Each visible record as dbfscan --dump writes it (FieldText), the fields joined by "|"; character text in
// the bytes the code page gives.
std::vector<std::string> DumpLines(const std::string& path, int codePage = ascii_ANSI) {
  // The code page is passed on to the table, so character fields come back in that page's bytes.
  Table t(path, true, false, 10, false, codePage);
  EXPECT_EQ(t.OpenResult(), 0);
  std::vector<std::string> lines;
  if (!t.H()) return lines;
  while (DbfNext(t.H(), nullptr, nullptr) == 0) {
    std::string line;
    for (int i = 0; i < t.H()->Header()->FieldCount(); ++i) {
      if (i) line += "|";
      // FieldText has no separate null case here. An empty field dumps as an empty string between
      // the separators.
      line += FieldText(t.H(), *t.H()->Header()->GetField(i));
    }
    lines.push_back(line);
  }
  return lines;
}

// Splits text at each '\n' and drops any text after the last one. For example, "a\nb\n" gives
// {"a","b"}, "a\nb" gives {"a"}, and "" gives no lines.
std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  for (size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
    lines.push_back(text.substr(start, end - start));
  return lines;
}

TEST_F(InteropTest, AVisualFoxProTableWithANullableColumnReadsAsPythonDbfReadsIt) {
  // python3-dbf adds the field _NullFlags (type "0", one byte of flags) at the end of every record. It
  // prints the other fields as dbfscan --dump does, in cp1250.
  const RunResult r = Python(dir, R"(
import dbf, datetime, sys
t = dbf.Table('vfp.dbf', 'JMENO C(12); CASTKA N(9,2); DATUM D; ZAPL L; POZN C(8) NULL; POCET N(5,0)',
              dbf_type='vfp', codepage='cp1250')
t.open(dbf.READ_WRITE)
t.append(('\u017dlu\u0165ou\u010dk\u00fd', 1234.5, datetime.date(2025, 9, 1), True, 'abc', 42))
t.append(('Obed', -0.25, datetime.date(2000, 2, 29), False, None, 0))
t.append(('', None, None, None, None, None))
t.close()
t.open()
def text(value, decimals):
    if value is None: return ''
    if isinstance(value, bool): return 'T' if value else 'F'
    if isinstance(value, str): return value.rstrip()
    if isinstance(value, datetime.date): return value.isoformat()
    return '%.*f' % (decimals, value)
decimals = [t.field_info(name).decimal for name in t.field_names]
for rec in t:
    line = '|'.join(text(v, d) for v, d in zip(rec, decimals))
    sys.stdout.buffer.write(line.encode('cp1250') + b'\n')
)");
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string path = dir.File("vfp.dbf");
  const Bytes file = ReadBytes(path);
  ASSERT_EQ(file[0], 0x30) << "Visual FoxPro";
  // Both lengths are little-endian 16-bit values: bytes 8-9 and 10-11. For example, bytes 0x28
  // 0x01 give 0x128 = 296.
  const int headerLength = file[8] | file[9] << 8, recordLength = file[10] | file[11] << 8;
  const std::vector<std::string> python = Lines(r.output);
  const std::vector<std::string> ours = DumpLines(path);
  // Both sizes are asserted before the loop, so python[i] and ours[i] are in range.
  ASSERT_EQ(python.size(), 3u) << r.output;
  ASSERT_EQ(ours.size(), 3u);
  for (size_t i = 0; i < ours.size(); ++i) {
    // The flags are the record's last byte, printed as its raw bytes.
    const size_t flags = ours[i].rfind('|');
    EXPECT_EQ(ours[i].substr(0, flags), python[i]) << "record " << i + 1;
    char hex[3];
    // Records start at headerLength, each recordLength long, so record i ends at headerLength + (i
    // + 1) * recordLength - 1. For i = 0 that is headerLength + recordLength - 1. The buffer of 3
    // holds two hex digits and the terminating NUL.
    std::snprintf(hex, sizeof hex, "%02x", file[headerLength + (i + 1) * recordLength - 1]);
    EXPECT_EQ(ours[i].substr(flags + 1), hex) << "record " << i + 1;
  }
}

TEST_F(InteropTest, AFieldOfATypeNotDecodedReadsAsItsRawBytes) {
  // Written by hand: C5 NAME, a varchar V6 (its bytes and, in the last one, its length), N5.1 QTY.
  Bytes b = Header32(0x30, 2, 32 + 3 * 32 + 1, 1 + 5 + 6 + 5);
  Append(b, Descriptor("NAME", 'C', 5));
  Append(b, Descriptor("NOTE", 'V', 6));
  Append(b, Descriptor("QTY", 'N', 5, 1));
  b.push_back(0x0D);
  // Each record starts with its deletion byte, a space, so NAME holds "Pepa ".
  Append(b, std::string(" Pepa "));
  Append(b, Bytes{'a', 'b', 0, 0, 0, 2});
  Append(b, std::string("  2.5"));
  // The second record: deletion byte, NAME "Jana ", six blanks for NOTE, then QTY.
  Append(b, std::string(" Jana ") + std::string(6, ' ') + std::string("-12.0"));
  // 0x1A ends the data after the two records.
  b.push_back(0x1A);
  const std::string path = dir.File("var.dbf");
  WriteBytes(path, b);
  // The V field dumps as the hex of its six bytes: 616200000002. An all-blank V dumps as empty
  // text.
  EXPECT_EQ(DumpLines(path), (std::vector<std::string>{"Pepa|616200000002|2.5", "Jana||-12.0"}));
  // The dataset hands the bytes over as they are, too.
  TDsDatabase db;
  db.SetDatabaseName(dir.Path());
  TDsDbfTable t;
  t.SetDatabase(&db);
  t.SetTableName("var.dbf");
  t.Open();
  EXPECT_EQ(t.FieldByName("NOTE").DataType(), ftUnknown);
  // The expected string is built with an explicit length of 6 because it holds NUL bytes, which a
  // plain literal would cut off.
  EXPECT_EQ(t.FieldByName("NOTE").AsString(), std::string("ab\0\0\0\x02", 6));
  EXPECT_EQ(t.FieldByName("QTY").AsFloat(), 2.5);
}

TEST_F(InteropTest, ADateTimeFieldDumpsItsValue) {
  ASSERT_EQ(CreateTable(dir.File("kdy.dbf"), {{"KDY", ftDateTime}}, 7), 0);
  {
    TDsDatabase db;
    db.SetDatabaseName(dir.Path());
    TDsDbfTable t;
    t.SetDatabase(&db);
    t.SetTableName("kdy.dbf");
    t.Open();
    for (const TDateTime value : {EncodeDateTime(2024, 3, 5, 12, 30, 15), EncodeDateTime(1999, 12, 31, 23, 59, 58, 250),
                                  TDateTime()}) {
      t.Append();
      // The default TDateTime has value 0 and is never set, so the third record stays empty and
      // dumps as "". Milliseconds show only when non-zero: ".250" on the second record and none on
      // the first.
      if (value.value != 0) t.FieldByName("KDY").SetAsDateTime(value);
      t.Post();
    }
  }
  EXPECT_EQ(DumpLines(dir.File("kdy.dbf")),
            (std::vector<std::string>{"2024-03-05 12:30:15", "1999-12-31 23:59:58.250", ""}));
}

TEST_F(InteropTest, CyrillicTablesRoundTripTheirText) {
  // Every Cyrillic letter, small and capital, in a DOS (866) and a Windows (1251) table written by
  // python3-dbf; the engine hands them over as Windows Cyrillic text (1251), which python prints in hex.
  const RunResult r = Python(dir, R"(
import dbf
text = 'Съешь же ещё этих мягких французских булок, да выпей чаю'
for name, codepage in (('py866.dbf', 'cp866'), ('py1251.dbf', 'cp1251')):
    t = dbf.Table(name, 'JMENO C(60)', dbf_type='db3', codepage=codepage)
    t.open(dbf.READ_WRITE)
    t.append((text,))
    t.append((text.upper(),))
    t.close()
for line in (text, text.upper()):
    print(line.encode('cp1251').hex())
)");
  ASSERT_EQ(r.status, 0) << r.output;
  const std::vector<std::string> hex = Lines(r.output);
  ASSERT_EQ(hex.size(), 2u);
  std::vector<std::string> ansi;
  for (const std::string& h : hex) {
    std::string bytes;
    // Each pair of hex digits becomes one byte. The i + 1 < size test ignores an odd trailing
    // digit.
    for (size_t i = 0; i + 1 < h.size(); i += 2) bytes += static_cast<char>(std::stoi(h.substr(i, 2), nullptr, 16));
    ansi.push_back(bytes);
  }
  auto read = [](const std::string& path, int codePage) {
    Table t(path, true, false, 10, false, codePage);
    EXPECT_EQ(t.OpenResult(), 0) << path;
    std::vector<std::string> texts;
    while (t.H() && DbfNext(t.H(), nullptr, nullptr) == 0) texts.push_back(t.Get("JMENO"));
    return texts;
  };
  // Both tables, DOS and Windows, are expected to come back as the same 1251 bytes.
  EXPECT_EQ(read(dir.File("py866.dbf"), dBASE_RUS_cp866), ansi);
  EXPECT_EQ(read(dir.File("py1251.dbf"), Pdox_ANSI_Cyrillic), ansi);

  // Written by the engine at the application's level, read back by both.
  for (const auto& [name, codePage] : {std::pair<std::string, int>{"our866.dbf", dBASE_RUS_cp866},
                                      std::pair<std::string, int>{"our1251.dbf", Pdox_ANSI_Cyrillic}}) {
    const std::string path = dir.File(name);
    ASSERT_EQ(CreateTable(path, {{"JMENO", ftString, 60}}, 4, codePage), 0);
    {
      // The writing Table lives only inside this scope, so it is gone before read opens the file
      // again.
      Table t(path, false, true, 10, false, codePage);
      for (const std::string& text : ansi) ASSERT_EQ(t.AppendRow({text}), 0);
    }
    EXPECT_EQ(read(path, codePage), ansi) << name;
  }
  const Bytes py866 = ReadBytes(dir.File("py866.dbf")), our866 = ReadBytes(dir.File("our866.dbf"));
  // Records begin at 65 = 32-byte header + one 32-byte descriptor + terminator. Each is 61 =
  // deletion byte + the 60-wide JMENO, so two records span 122 bytes.
  const auto records = [](const Bytes& file) { return Bytes(file.begin() + 65, file.begin() + 65 + 2 * 61); };
  EXPECT_EQ(records(our866), records(py866)) << "the same DOS bytes on disk";
  const RunResult back = Python(dir, R"(
import dbf
for name, codepage in (('our866.dbf', 'cp866'), ('our1251.dbf', 'cp1251')):
    t = dbf.Table(name, codepage=codepage)
    t.open()
    for rec in t:
        print(rec[0].rstrip().encode('cp1251').hex())
)");
  ASSERT_EQ(back.status, 0) << back.output;
  // Each table yields its two lines in order, so the expected list is the pair repeated once per
  // table.
  EXPECT_EQ(Lines(back.output), (std::vector<std::string>{hex[0], hex[1], hex[0], hex[1]}));
}

// SetUp builds four records. The third is deleted and the fourth is written from empty strings,
// which the readers are expected to see as no value.
class OurTableTest : public InteropTest {
 protected:
  void SetUp() override {
    path = dir.File("our.dbf");
    // CASTKA is given 2 and 9, which shapelib reports below as Width=9 and Decimals=2. ID, an
    // integer, is reported as 11 wide.
    ASSERT_EQ(CreateTable(path, {{"JMENO", ftString, 12}, {"CASTKA", ftBCD, 2, 9}, {"DATUM", ftDate},
                                 {"ZAPL", ftBoolean}, {"ID", ftInteger}}),
              0);
    Table t(path);
    ASSERT_EQ(t.AppendRow({"\x8Elu\x9Dou\xE8k\xFD", "1234.5", "20250901", "T", "42"}), 0);
    ASSERT_EQ(t.AppendRow({"Obed", "-0.25", "20000229", "F", "-7"}), 0);
    ASSERT_EQ(t.AppendRow({"smazany", "1", "20240101", "T", "1"}), 0);
    // DbfDeleteRecord acts on the record just appended. The readers mark it with "*" or
    // "(DELETED)".
    ASSERT_EQ(DbfDeleteRecord(t.H()), 0);
    ASSERT_EQ(t.AppendRow({"", "", "", "", ""}), 0);
  }
  std::string path;
};

TEST_F(OurTableTest, PythonDbfReadsIt) {
  const RunResult r = Python(dir, R"(
import dbf
t = dbf.Table('our.dbf', codepage='cp1250')
t.open()
for rec in t:
    print('|'.join(['*' if dbf.is_deleted(rec) else ' '] + [repr(v.strip() if isinstance(v, str) else v) for v in rec]))
)");
  ASSERT_EQ(r.status, 0) << r.output;
  const std::string expected =
      " |'\xC5\xBDlu\xC5\xA5ou\xC4\x8Dk\xC3\xBD'|1234.5|datetime.date(2025, 9, 1)|True|42\n"  // UTF-8 from Python
      " |'Obed'|-0.25|datetime.date(2000, 2, 29)|False|-7\n"
      "*|'smazany'|1.0|datetime.date(2024, 1, 1)|True|1\n"
      " |''|None|None|None|None\n";
  // The whole output is compared, deletion marks and record order included.
  EXPECT_EQ(r.output, expected);
}

TEST_F(OurTableTest, ShapelibDumpsIt) {
  const RunResult r = RunCommand("dbfdump -h -r '" + path + "'");
  ASSERT_EQ(r.status, 0) << r.output;
  // Each line only has to appear somewhere in the output. The first record is matched from the
  // last byte of its name onward.
  for (const char* line : {"Field 0: Type=C/String, Title=`JMENO', Width=12, Decimals=0",
                           "Field 1: Type=N/Double, Title=`CASTKA', Width=9, Decimals=2",
                           "Field 2: Type=D/Double, Title=`DATUM', Width=8, Decimals=0",
                           "Field 3: Type=L/Double, Title=`ZAPL', Width=1, Decimals=0",
                           "Field 4: Type=N/Double, Title=`ID', Width=11, Decimals=0",
                           "\xFD    1234.50   20250901 T    42", "Obed         -0.25     20000229 F    -7",
                           "smazany      1.00      20240101 T    1           (DELETED)"})
    EXPECT_NE(r.output.find(line), std::string::npos) << line << "\n" << r.output;
}

}  // namespace
}  // namespace jidelna::test
