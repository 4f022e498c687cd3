// The installation folder and the sample school: what the program starts on, and what tests and
// benchmarks build their data from. Every generated table must open with our engine and read the same in
// another dBASE tool.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <map>
#include <string>
#include <unistd.h>

#include "app/tables.h"
#include "dbf/database.h"
#include "dbf/dataset_dbf.h"
#include "platform/codec.h"
#include "tools/lib/installation.h"
#include "tools/lib/sample_school.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;

class InstallationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = fs::temp_directory_path() / ("jidelna-installation-" + std::to_string(::getpid()));
    fs::remove_all(folder_);
    MakeInstallation(folder_);
    data_ = folder_ / "data20082009";
  }
  void TearDown() override { fs::remove_all(folder_); }

  fs::path folder_;
  fs::path data_;
};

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
  EXPECT_TRUE(fs::exists(folder_ / "zaci0.dbf"));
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
    const TFieldDefs expected = TableDefinition(table);
    ASSERT_EQ(t.FieldCount(), expected.Count());
    for (int i = 0; i < expected.Count(); ++i) EXPECT_EQ(t.Fields(i).FieldName(), expected[i].Name);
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
    if (jidlo.FieldByName("ID").AsInteger() != 7) continue;
    ++rows;
    ++kinds[jidlo.FieldByName("JIDLO").AsString()];
    const int month = jidlo.FieldByName("MESIC").AsInteger();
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
  for (neprit.First(); !neprit.Eof(); neprit.Next()) permanent += neprit.FieldByName("ID").AsInteger() == 7;
  EXPECT_EQ(permanent, 2);
}

TEST_F(InstallationTest, AnotherDbaseToolReadsTheSampleSchoolAsWeDo) {
  SampleSchoolOptions options;
  options.diners = 25;
  FillSampleSchool(data_, options);

  // python3-dbf, under Debian's own interpreter, prints one line per diner.
  const std::string script =
      "import dbf\n"
      "t = dbf.Table(r'" + (data_ / "ZACI.dbf").string() + "', codepage='cp1250')\n"
      "t.open()\n"
      "for r in t:\n"
      "    print('%d|%s|%s|%.2f|%s' % (r.id, r.jmeno.strip(), r.trida.strip(), r.sazba, r.datumnaroz))\n";
  const fs::path scriptFile = folder_ / "read.py";
  FILE* f = fopen(scriptFile.c_str(), "w");
  ASSERT_NE(f, nullptr);
  fputs(script.c_str(), f);
  fclose(f);
  const std::string theirs = RunCommand("/usr/bin/python3 " + scriptFile.string() + " 2>&1");

  TDsDatabase db;
  db.SetDatabaseName(data_.string());
  TDsDbfTable zaci;
  zaci.SetDatabase(&db);
  zaci.SetTableName("ZACI.DBF");
  zaci.Open();
  std::string ours;
  for (zaci.First(); !zaci.Eof(); zaci.Next()) {
    const DateParts born = DecodeDate(zaci.FieldByName("DATUMNAROZ").AsDateTime());
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", born.year, born.month, born.day);
    ours += std::to_string(zaci.FieldByName("ID").AsInteger()) + "|" + Cp1250ToUtf8(zaci.FieldByName("JMENO").AsString()) +
            "|" + zaci.FieldByName("TRIDA").AsString() + "|" + zaci.FieldByName("SAZBA").AsMoney().ToString() + "|" +
            date + "\n";
  }
  EXPECT_EQ(theirs, ours);
}

}  // namespace
}  // namespace jidelna
