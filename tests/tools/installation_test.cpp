// The installation folder and the sample school: what the program starts on, and what tests and
// benchmarks build their data from. Every generated table must open with our engine and read the same in
// another dBASE tool.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <filesystem>
#include <map>
#include <string>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "app/masterdata/tfdenik.h"
#include "app/settings/ini_file.h"
#include "app/settings/settings.h"
#include "app/settings/tables.h"
#include "app/main_window/tform1.h"
#include "dbf/dataset/database.h"
#include "dbf/dataset/dataset_dbf.h"
#include "platform/codec.h"
#include "platform/qt/scripted_messages.h"
#include "platform/report/report_template.h"
#include <QAction>
#include <QPushButton>
#include <QMenu>
#include <QMenuBar>
#include "tools/lib/installation.h"
#include "tools/lib/sample_school.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;

class InstallationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name carries the process id, so test processes running at the same time do not
    // share an installation.
    folder_ = fs::temp_directory_path() / ("jidelna-installation-" + std::to_string(::getpid()));
    // Leftovers from an aborted run with the same id are removed first, so MakeInstallation always
    // starts on an empty folder and reports a first installation.
    fs::remove_all(folder_);
    MakeInstallation(folder_);
    // data_ is the first school year's data directory, which MakeInstallation is expected to
    // create and the tests below open.
    data_ = folder_ / "data20082009";
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path folder_;
  fs::path data_;
};

// Reads the file's bytes with no newline translation, so CRLF line ends and embedded NULs survive.
// A file that cannot be opened yields an empty string.
std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs the command through the shell and returns only its standard output. Callers add "2>&1" to
// capture messages and "echo status=$?" to see the exit status. If popen fails, the result is
// empty.
std::string RunCommand(const std::string& command) {
  std::string out;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) out.append(buffer, n);
  pclose(pipe);
  return out;
}

TEST_F(InstallationTest, HoldsSettingsTemplateAndEveryTableOfTheFirstYear) {
  EXPECT_TRUE(fs::exists(folder_ / "jidelna.ini"));
  // The settings hold passwords: no other account may read them; the group gets what the umask leaves it.
  const mode_t umask = ::umask(0);
  ::umask(umask);
  // The expected mode is 0660 with the umask's bits cleared. For example, umask 022 gives 0660 &
  // ~022 = 0640. The umask is read by setting it to 0 and then restoring it at once.
  EXPECT_EQ(fs::status(folder_ / "jidelna.ini").permissions() & fs::perms::all, fs::perms(0660 & ~umask));
  EXPECT_TRUE(fs::exists(folder_ / "zaci0.dbf"));
  TDsDatabase db;
  db.SetDatabaseName(data_.string());
  std::vector<CanteenTable> tables = DataDirectoryTables();
  // Disketa is appended, so the table the prints are fed from is checked along with the tables
  // DataDirectoryTables lists.
  tables.push_back(CanteenTable::Disketa);
  for (CanteenTable table : tables) {
    SCOPED_TRACE(TableFileName(table));
    TDsDbfTable t;
    t.SetDatabase(&db);
    t.SetTableName(TableFileName(table));
    t.Open();
    const TFieldDefs expected = TableDefinition(table);
    ASSERT_EQ(t.FieldCount(), expected.Count());
    // Field names are compared position by position, so the order of the columns must match the
    // definition as well as their count.
    for (int i = 0; i < expected.Count(); ++i) EXPECT_EQ(t.Fields(i).FieldName(), expected[i].Name);
    // After installation the Dni table holds exactly one record and every other table is empty.
    EXPECT_EQ(t.RecordCount(), table == CanteenTable::Dni ? 1 : 0);
  }
}

TEST_F(InstallationTest, SampleDinerWithTwoMealKindsHasTwentyFourMonthRowsAndTwoPermanentRows) {
  SampleSchoolOptions options;
  options.diners = 30;
  options.mealKinds = 2;
  FillSampleSchool(data_, options);

  TDsDatabase db;
  db.SetDatabaseName(data_.string());
  TDsDbfTable jidlo;
  jidlo.SetDatabase(&db);
  jidlo.SetTableName("jidlo.dbf");
  jidlo.Open();
  int rows = 0;
  std::map<std::string, int> kinds;
  for (jidlo.First(); !jidlo.Eof(); jidlo.Next()) {
    // Only diner 7 is counted. Two meal kinds over the twelve months of a school year give 12 × 2
    // = 24 rows, each kind 12 times.
    if (jidlo.FieldByName("ID").AsInteger() != 7) continue;
    ++rows;
    ++kinds[jidlo.FieldByName("JIDLO").AsString()];
    const int month = jidlo.FieldByName("MESIC").AsInteger();
    // The school year runs from September: months 9 to 12 belong to 2008 and months 1 to 8 to
    // 2009. For example, month 10 gives "2008" and month 3 gives "2009".
    EXPECT_EQ(jidlo.FieldByName("ROK").AsString(), month >= 9 ? "2008" : "2009") << "month " << month;
  }
  EXPECT_EQ(rows, 24);
  EXPECT_EQ(kinds["1"], 12);
  EXPECT_EQ(kinds["2"], 12);

  TDsDbfTable neprit;
  neprit.SetDatabase(&db);
  neprit.SetTableName("NEPRIT.DBF");
  neprit.Open();
  int permanent = 0;
  // The comparison adds 1 for each row of diner 7, so permanent ends as the number of that diner's
  // permanent cancellation rows.
  for (neprit.First(); !neprit.Eof(); neprit.Next()) permanent += neprit.FieldByName("ID").AsInteger() == 7;
  EXPECT_EQ(permanent, 2);
}

// One line per record, the fields joined by "|": text without trailing blanks, numbers with the field's
// decimals, dates as YYYY-MM-DD, logicals as T or F, and nothing for an empty field.
std::string OurDump(TDsDbfTable& t) {
  std::string out;
  for (t.First(); !t.Eof(); t.Next()) {
    for (int i = 0; i < t.FieldCount(); ++i) {
      TField& f = t.Fields(i);
      // The separator comes before every field but the first. An empty field therefore still keeps
      // the later columns in place: three fields with the middle one null give "a||c".
      if (i) out += "|";
      if (f.IsNull()) continue;
      char text[64];
      switch (t.NativeType(f)) {
        case 'N':
          // The number gets as many decimals as the field declares. For example, a value of 12.5
          // in a field with 2 decimals prints "12.50", the same as the script's '%.*f' % (spec[2],
          // v).
          std::snprintf(text, sizeof text, "%.*f", t.NativeDecimals(f), f.AsFloat());
          out += text;
          break;
        case 'D': {
          const DateParts d = DecodeDate(f.AsDateTime());
          std::snprintf(text, sizeof text, "%04d-%02d-%02d", d.year, d.month, d.day);
          out += text;
          break;
        }
        case 'L': out += f.AsBoolean() ? "T" : "F"; break;
        default: {
          // Text is stored in cp1250 and the script opens the table with that codepage, so both
          // sides compare UTF-8. Stripping trailing blanks matches rstrip, and a field of only
          // blanks becomes empty on both sides.
          std::string value = Cp1250ToUtf8(f.AsString());
          while (!value.empty() && value.back() == ' ') value.pop_back();
          out += value;
        }
      }
    }
    // Each record ends with "\n", as the script's write does, so the two dumps can be compared
    // byte for byte.
    out += "\n";
  }
  return out;
}

TEST_F(InstallationTest, AnotherDbaseToolReadsEveryTableOfTheSampleSchoolAsWeDo) {
  SampleSchoolOptions options;
  options.diners = 25;
  options.mealKinds = 2;
  FillSampleSchool(data_, options);

  // python3-dbf, under Debian's own interpreter.
  const fs::path scriptFile = folder_ / "dump.py";
  FILE* f = fopen(scriptFile.c_str(), "w");
  ASSERT_NE(f, nullptr);
  // The script applies the same rules as OurDump to each field kind: the field's decimals for N,
  // ISO dates for D, T/F for L, and nothing for a null or all-blank value.
  fputs(
      "import sys, dbf\n"
      "t = dbf.Table(sys.argv[1], codepage='cp1250')\n"
      "t.open()\n"
      "specs = [t.field_info(n) for n in t.field_names]\n"
      "for r in t:\n"
      "    cells = []\n"
      "    for name, spec in zip(t.field_names, specs):\n"
      "        v = r[name]\n"
      "        kind = chr(spec[0])\n"
      "        if v is None or (kind == 'C' and v.strip() == ''):\n"
      "            cells.append('')\n"
      "        elif kind == 'N':\n"
      "            cells.append('%.*f' % (spec[2], v))\n"
      "        elif kind == 'D':\n"
      "            cells.append(v.isoformat())\n"
      "        elif kind == 'L':\n"
      "            cells.append('T' if v else 'F')\n"
      "        else:\n"
      "            cells.append(v.rstrip())\n"
      "    sys.stdout.write('|'.join(cells) + '\\n')\n",
      f);
  fclose(f);

  TDsDatabase db;
  db.SetDatabaseName(data_.string());
  std::vector<CanteenTable> tables = DataDirectoryTables();
  tables.push_back(CanteenTable::Disketa);
  for (CanteenTable table : tables) {
    SCOPED_TRACE(TableFileName(table));
    TDsDbfTable t;
    t.SetDatabase(&db);
    t.SetTableName(TableFileName(table));
    t.Open();
    // The table's full path is passed, so the script reads the very file the engine opened. If the
    // interpreter or its dbf module fails, the output is empty and differs from any table that has
    // records.
    const std::string theirs = RunCommand("/usr/bin/python3 " + scriptFile.string() + " " + t.TablePath().string());
    EXPECT_EQ(theirs, OurDump(t));
  }
}

TEST_F(InstallationTest, HoldsEveryReportTemplateInTheProgramsCodePage) {
  const std::vector<std::string> names = InstallationTemplateNames();
  // The count is fixed, so adding or dropping a template must update this test and the other count
  // checks together.
  ASSERT_EQ(names.size(), 43u);
  for (const std::string& name : names) {
    SCOPED_TRACE(name);
    // The template's source lives in the source tree as UTF-8. The installed copy is compared
    // against it after conversion back.
    std::ifstream source(fs::path(JIDELNA_SOURCE_DIR) / "tools/installation/templates" / name, std::ios::binary);
    std::string utf8(std::istreambuf_iterator<char>(source), {});
    const std::string installed = ReadFile(folder_ / name);
    EXPECT_EQ(installed, InstallationTemplateText(name));
    std::string back = Cp1250ToUtf8(installed);
    // Carriage returns are dropped before comparing, so installed lines ending in CRLF still match
    // source lines ending in LF.
    std::erase(back, '\r');
    EXPECT_EQ(back, utf8);  // every letter has its place in cp1250
    const TemplateParseResult parsed = ParseReportTemplate(installed, name);
    // A template that fails to parse leaves report empty and puts its message, in cp1250, in
    // error.
    EXPECT_TRUE(parsed.report) << Cp1250ToUtf8(parsed.error);
  }
}

// An installation made before the templates: running the tool again adds them and leaves the settings and
// the data alone; a template the office edited stays, another program's file of that name is kept aside.
TEST_F(InstallationTest, MadeAgainItAddsTheTemplatesAndKeepsSettingsDataAndEditedTemplates) {
  SampleSchoolOptions options;
  options.diners = 20;
  FillSampleSchool(data_, options);
  // A line is appended to the settings so that any rewrite by the second run would change the
  // bytes snapshotted below.
  std::ofstream(folder_ / "jidelna.ini", std::ios::app) << "[TFskola]\r\nsuiEdit1_Text=Moje skola\r\n";
  // Removing every template makes the folder look like an installation made before templates
  // existed.
  for (const std::string& name : InstallationTemplateNames()) fs::remove(folder_ / name);
  // vyhotove.pts comes back with content of its own, standing for a template the office edited. It
  // must be kept.
  std::ofstream(folder_ / "vyhotove.pts", std::ios::binary) << "[report]\r\ntitle=Nase hotove\r\n";
  // The upper-case TISL.PTS holds 12 bytes with an embedded NUL, so the string is built with an
  // explicit length. Otherwise it would stop at the NUL.
  std::ofstream(folder_ / "TISL.PTS", std::ios::binary) << std::string("TPF0\0Sestava", 12);
  std::map<std::string, std::string> before;
  for (const fs::directory_entry& e : fs::recursive_directory_iterator(folder_))
    if (e.is_regular_file()) before[fs::relative(e.path(), folder_).string()] = ReadFile(e.path());

  const InstallationResult again = MakeInstallation(folder_);
  EXPECT_FALSE(again.settingsWritten);
  EXPECT_FALSE(again.dataDirectoryMade);
  EXPECT_EQ(again.templates.kept, std::vector<std::string>{"vyhotove.pts"});
  // The moved-aside file is reported under its lower-case template name, although on disk it is
  // TISL.PTS.
  EXPECT_EQ(again.templates.movedAside, std::vector<std::string>{"tisl.pts"});
  // 42 is the 43 templates less the edited one that was kept.
  EXPECT_EQ(again.templates.written.size(), 42u);
  for (const auto& [file, bytes] : before) {
    SCOPED_TRACE(file);
    // TISL.PTS is skipped because it is renamed; its bytes are checked under the new name below.
    if (file == "TISL.PTS") continue;
    EXPECT_EQ(ReadFile(folder_ / file), bytes);  // settings, tables and the edited template as they were
  }
  // The moved file keeps its own case and gains ".old".
  EXPECT_EQ(ReadFile(folder_ / "TISL.PTS.old"), std::string("TPF0\0Sestava", 12));
  EXPECT_EQ(ReadFile(folder_ / "tisl.pts"), InstallationTemplateText("tisl.pts"));
  EXPECT_FALSE(fs::exists(folder_ / "TISL.PTS"));
}

// print_report as the template's author runs it: a PDF and status 0, or a message and a status that is not.
TEST_F(InstallationTest, PrintReportWritesThePdfOrSaysWhyNot) {
  SampleSchoolOptions options;
  options.diners = 20;
  FillSampleSchool(data_, options);
  // The trailing blank lets the folder argument be appended directly.
  const std::string tool = std::string(JIDELNA_BINARY_DIR) + "/tools/print_report ";
  const std::string pdf = (folder_ / "hotove.pdf").string();
  // The offscreen platform lets the Qt tool run without a display.
  const std::string run = "QT_QPA_PLATFORM=offscreen " + tool + folder_.string() + " ";
  // std::system returns the raw wait status, which is 0 only when the tool exits with status 0.
  EXPECT_EQ(std::system((run + "--template vyhotove.pts --mode 3 --month 10 --pdf " + pdf + " >/dev/null 2>&1").c_str()), 0);
  EXPECT_NE(RunCommand("pdftotext " + pdf + " -").find("Vyúčtování stravného – platba hotově"), std::string::npos);
  struct Case { const char* arguments; const char* message; };
  const Case cases[] = {
      {"--template chybi.pts --pdf x.pdf", "Šablona chybi.pts ve složce"},
      {"--template vyhotove.pts --mode 3 --month 13 --pdf x.pdf", "měsíc je číslo od 1 do 12"},
      {"--template pocp1.pts --mode 301 --pdf x.pdf", "režim 301 chce --from a --to"},
      {"--template vyhotove.pts --pdf /nonexistent/x.pdf", "nelze zapsat"},
      {"--template vyhotove.pts --table NENI.DBF --pdf x.pdf", "NENI.DBF"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.arguments);
    // Messages go to stderr, so they are merged into the captured output, and the echoed status
    // shows how the tool ended.
    const std::string out = RunCommand(run + c.arguments + " 2>&1; echo status=$?");
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    // Any status other than 0 passes. "status=0" cannot be a substring of "status=1" or
    // "status=2".
    EXPECT_EQ(out.find("status=0"), std::string::npos) << out;
  }
  // Overwriting the template with a column on a field the feed lacks must fail with exactly status
  // 1. The later cases are not affected, since each test gets its own folder.
  std::ofstream(folder_ / "vyhotove.pts", std::ios::binary) << "[report]\r\n[column]\r\nfield=NENI\r\n";
  const std::string out = RunCommand(run + "--template vyhotove.pts --pdf " + pdf + " 2>&1; echo status=$?");
  EXPECT_NE(out.find("používá pole NENI, které zdroj dat nemá"), std::string::npos) << out;
  EXPECT_NE(out.find("status=1"), std::string::npos) << out;
}

// make_installation's command line: --help prints the usage and makes nothing; an unknown option, a missing
// or bad number, a second folder are refused with the usage, and nothing is made either.
TEST_F(InstallationTest, MakeInstallationHelpsAndRefusesWhatItDoesNotKnow) {
  const std::string tool = std::string(JIDELNA_BINARY_DIR) + "/tools/make_installation";
  const fs::path work = folder_ / "work";
  fs::create_directories(work);
  // The tool runs inside an empty folder, so any folder it makes by mistake lands there and fails
  // the final emptiness check.
  const std::string in = "cd '" + work.string() + "' && ";
  for (const char* arguments : {"--help", "nova -h"}) {
    // Stderr is discarded here, so the usage for --help and -h must appear on stdout.
    const std::string help = RunCommand(in + tool + " " + arguments + " 2>/dev/null; echo status=$?");
    EXPECT_NE(help.find("usage: make_installation FOLDER"), std::string::npos) << help;
    EXPECT_NE(help.find("status=0"), std::string::npos) << help;
  }
  struct Case { const char* arguments; const char* message; };
  const Case refused[] = {
      {"nova --bogus", "unknown option --bogus"},
      {"nova --sample", "--sample wants a number"},
      {"nova --sample many", "--sample wants a number"},
      {"nova --meals 9", "--meals wants a number from 1 to 5"},
      {"nova druha", "one folder only"},
  };
  for (const Case& c : refused) {
    SCOPED_TRACE(c.arguments);
    // For refused arguments the usage is expected on either stream, with status 2.
    const std::string out = RunCommand(in + tool + " " + c.arguments + " 2>&1; echo status=$?");
    EXPECT_NE(out.find(c.message), std::string::npos) << out;
    EXPECT_NE(out.find("usage: make_installation FOLDER"), std::string::npos) << out;
    EXPECT_NE(out.find("status=2"), std::string::npos) << out;
  }
  EXPECT_TRUE(fs::is_empty(work));  // no folder "--help", "nova" or "druha"
}

// The sample installation opens every item of the main menu: the terminal and web items are shown, and
// open in the school year 2013-2014, which holds the sample school as 2008-2009 does.
TEST(SampleInstallationTest, EveryMenuItemCanBeTried) {
  // This test uses no fixture, so it builds and removes its own folder.
  const fs::path folder = fs::temp_directory_path() / ("jidelna-sample-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  SampleSchoolOptions options;
  options.diners = 20;
  MakeSampleInstallation(folder, options);
  EXPECT_TRUE(fs::is_directory(folder / kSampleTerminalFolder));
  for (const char* year : {"data20082009", "data20132014"}) {
    TDsDatabase db;
    db.SetDatabaseName((folder / year).string());
    TDsDbfTable diners;
    diners.SetDatabase(&db);
    diners.SetTableName(TableFileName(CanteenTable::Zaci));
    diners.Open();
    EXPECT_EQ(diners.RecordCount(), 20) << year;
  }

  const fs::path previous = fs::current_path();
  // The program opens "jidelna.ini" by a relative name, so the working directory must be the
  // installation while the form runs.
  fs::current_path(folder);
  {
    // ScriptedMessages records the messages the program shows instead of displaying them. The test
    // expects none.
    ScriptedMessages messages;
    for (const int yearIndex : {1, 6}) {
      IniFile settings("jidelna.ini");
      settings.WriteString("TFrok", "suiComboBox1_ItemIndex", std::to_string(yearIndex));
      // The year index is stored and the file flushed before the form is built, so the form reads
      // it. Per the check below, index 6 is the year whose terminal and web items are enabled.
      settings.UpdateFile();
      TForm1 form;
      // The global Form1 points at this form only while it lives. It is reset before the form is
      // destroyed at the end of the loop body.
      Form1 = &form;
      form.show();
      for (QAction* top : form.menuBar()->actions()) {
        for (QAction* item : top->menu()->actions()) {
          if (!item->isSeparator()) {
            EXPECT_TRUE(item->isVisible()) << item->objectName().toStdString();
          }
        }
      }
      for (const char* item : {"Terminl1", "Internet1"})
        EXPECT_EQ(form.MenuItem(item)->isEnabled(), yearIndex == 6) << item;
      // The streamed message is only evaluated when the expectation fails, so Texts()[0] is read
      // only when a message exists.
      EXPECT_TRUE(messages.Shown().empty()) << messages.Texts()[0];
      Form1 = nullptr;
    }
  }
  fs::current_path(previous);
  fs::remove_all(folder);
}

// What the program reads before the serving-days window was ever opened is what that window shows and
// stores: the price captions and the names of the meal kinds survive its first "Zapsat".
TEST(SampleInstallationTest, TheServingDaysWindowKeepsTheNamesTheProgramReads) {
  const fs::path folder = fs::temp_directory_path() / ("jidelna-names-" + std::to_string(::getpid()));
  fs::remove_all(folder);
  SampleSchoolOptions options;
  options.diners = 5;
  options.mealKinds = 2;
  MakeSampleInstallation(folder, options);
  const fs::path previous = fs::current_path();
  fs::current_path(folder);
  // Each call opens the settings afresh, so the second call sees what the window wrote. The list
  // holds 7 captions, then two names for each of the 6 kinds: 19 entries.
  auto names = [] {
    IniFile ini("jidelna.ini");
    std::vector<std::string> read;
    for (int component = 1; component <= 7; ++component)
      read.push_back(settings::PriceComponentCaption(ini, component));
    for (int kind = 1; kind <= 6; ++kind) {
      read.push_back(settings::MealName(ini, kind, settings::MealNameUse::OrderWindows));
      read.push_back(settings::MealName(ini, kind, settings::MealNameUse::MenuWindow));
    }
    return read;
  };
  const std::vector<std::string> before = names();
  EXPECT_EQ(before[0], Utf8ToCp1250("Platí sám"));
  // Index 9 is 7 + (kind 2 − 1) × 2 + 0, the order-window name of meal kind 2.
  EXPECT_EQ(before[9], Utf8ToCp1250("Svačina"));
  {
    ScriptedMessages messages;
    TDsDatabase db;
    db.SetDatabaseName((folder / "data20082009").string());
    bool jidlaVikend = false;
    TFdenik window(db, 2008, 2009, jidlaVikend);
    // As soon as the window is shown modally, the handler presses suiButton1. The window is then
    // checked to have stored what it showed.
    messages.OnModal([](QDialog& w) { static_cast<TFdenik&>(w).suiButton1->click(); });
    messages.ShowModal(window);
    EXPECT_TRUE(messages.Shown().empty());
  }
  EXPECT_EQ(names(), before);
  fs::current_path(previous);
  fs::remove_all(folder);
}

}  // namespace
}  // namespace jidelna
