// A small school of the year 2012-2013 for the permanent cancellations, in a working directory of its own.
// November 2012 starts on a Thursday; the holidays are 16 November (a Friday) and 17 November (a Saturday).
//
//   diner  name          class  flags (meal kind)           month rows
//   1      Novak Petr    2A     Friday (1); none (2)        kinds 1 and 2, November and December
//   2      Adam Jan      1A     Monday and Saturday (1)     kind 1, November and December
//   3      Zeman Ota     1A     Wednesday (1)               kind 1, November not registered ("Z"), December
//   4      Bartos Ivo    2A     Tuesday (2)                 kind 1 only, November and December
//   5      Cerny Karel   1A     none (1)                    kind 1, November and December
//   9      (not in ZACI)        Thursday (1)                kind 1, November and December
//
// Every month row starts with "X" on day 5, "i" on day 9 and the order code "1" on day 2.
#pragma once
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "app/terminal/terminal_marker.h"
#include "app/settings/tables.h"
#include "dbf/dataset/dataset_dbf.h"
#include "dbf/paths.h"
#include "platform/codec.h"
#include "platform/qt/scripted_messages.h"
#include "platform/sql_memtable.h"
#include "tests/app/table_rows.h"
#include "tools/lib/installation.h"

namespace jidelna {

class PermanentTest : public testing::Test {
 public:
  using Row = test::TableRow;
  using Rows = test::TableRows;

 protected:
  void SetUp() override {
    previous = std::filesystem::current_path();
    folder = std::filesystem::temp_directory_path() /
             ("permanent_" + std::to_string(::getpid()) + "_" +
              testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    MakeDataDirectory(folder, 2012);
    database.SetDatabaseName("data20122013\\");
    for (auto [table, which] : {std::pair{&neprit, CanteenTable::Neprit}, {&jidlo, CanteenTable::Jidlo},
                                {&svatky, CanteenTable::Svatky}, {&zaci, CanteenTable::Zaci},
                                {&disketa, CanteenTable::Disketa}}) {
      table->SetDatabase(&database);
      table->SetTableName(TableFileName(which));
    }
    for (TDsDbfTable* exclusive : {&neprit, &jidlo, &svatky, &disketa}) exclusive->SetExclusive(true);
    Fill();
  }
  void TearDown() override {
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
  }

  void Fill() {
    zaci.Open();
    for (auto [id, jmeno, trida] : std::vector<std::tuple<int, const char*, const char*>>{
             {1, "Novak Petr", "2A"}, {2, "Adam Jan", "1A"}, {3, "Zeman Ota", "1A"},
             {4, "Bartos Ivo", "2A"}, {5, "Cerny Karel", "1A"}}) {
      zaci.Append();
      zaci.FieldByName("ID").SetAsInteger(id);
      zaci.FieldByName("JMENO").SetAsString(jmeno);
      zaci.FieldByName("TRIDA").SetAsString(trida);
      zaci.Post();
    }
    zaci.Close();

    neprit.Open();
    // Not in the order of the report, so that the ordering shows.
    for (auto [id, kind, flags] : std::vector<std::tuple<int, const char*, const char*>>{
             {1, "1", "    T  "}, {1, "2", "       "}, {9, "1", "   T   "}, {3, "1", "  T    "},
             {2, "1", "T    T "}, {4, "2", " T     "}, {5, "1", "       "}}) {
      neprit.Append();
      neprit.FieldByName("ID").SetAsInteger(id);
      neprit.FieldByName("JIDLO").SetAsString(kind);
      for (int w = 1; w <= 7; ++w)
        neprit.FieldByName("NEPRIT" + std::to_string(w)).SetAsString(std::string(1, flags[w - 1]));
      neprit.Post();
    }
    neprit.Close();

    jidlo.Open();
    for (auto [id, kind] : std::vector<std::pair<int, const char*>>{{1, "1"}, {1, "2"}, {2, "1"}, {3, "1"},
                                                                     {4, "1"}, {5, "1"}, {9, "1"}})
      for (int month : {11, 12}) {
        jidlo.Append();
        jidlo.FieldByName("ID").SetAsInteger(id);
        jidlo.FieldByName("MESIC").SetAsInteger(month);
        jidlo.FieldByName("ROK").SetAsString("2012");
        jidlo.FieldByName("JIDLO").SetAsString(kind);
        jidlo.FieldByName("ZRUSEN").SetAsString(id == 3 && month == 11 ? "Z" : "");
        jidlo.FieldByName("DEN5").SetAsString("X");
        jidlo.FieldByName("DEN9").SetAsString("i");
        jidlo.FieldByName("JIDLO2").SetAsString("1");
        jidlo.Post();
      }
    jidlo.Close();

    svatky.Open();
    for (auto [day, month] : {std::pair{16, 11}, {17, 11}, {28, 10}}) svatky.AppendRecord({int64_t{day}, int64_t{month}});
    svatky.Close();
  }

  static Rows Read(TDsDbfTable& table) { return test::ReadTableRows(table); }

  // The marker of a full send whose fortnight starts on `monday`.
  static void WriteMarker(TDateTime monday) {
    const std::filesystem::path marker = LocalPath(kTerminalMarkerFile);
    std::filesystem::create_directories(marker.parent_path());
    ASSERT_TRUE(WriteTerminalMarker(marker, {monday, "07:00:00", monday}));
  }

  // Writes a template into the program's folder (`utf8` converted to cp1250).
  static void WriteTemplate(const std::string& name, const std::string& utf8) {
    std::ofstream(name, std::ios::binary) << Utf8ToCp1250(utf8);
  }

  std::filesystem::path previous;
  std::filesystem::path folder;
  ScriptedMessages messages;
  TDsDatabase database;
  TDsDbfTable neprit, jidlo, svatky, zaci, disketa;
  SqlMemTable scratch;
  SqlMemQuery query{scratch};
};

inline std::string U(const char* utf8) { return Utf8ToCp1250(utf8); }

// A report template that lists the feed's rows: class, name, kind and the seven weekday counts.
inline constexpr const char* kPermanentTemplateText = R"([report]
title=Trvalé odhlášky
[title]
line={#TITLE} {#P1}/{#P2}
[column]
field=TRIDA
caption=Tř.
width=3
[column]
field=JMENO
caption=Jméno
width=12
[column]
field=JIDLO
caption=J
width=1
format=integer
[column]
field=CENA1
caption=Po
width=2
format=integer
sum=yes
[column]
field=CENA4
caption=Čt
width=2
format=integer
sum=yes
[column]
field=CENA5
caption=Pá
width=2
format=integer
sum=yes
[column]
field=CENA6
caption=So
width=2
format=integer
sum=yes
[summary]
total=Celkem
)";

}  // namespace jidelna
