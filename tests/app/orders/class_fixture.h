// A small school of the year 2026-2027 for the class windows, in a working directory of its own, on
// Thursday 29 October 2026. Two meal kinds; holidays on Wednesday 28 October and Tuesday 17 November.
//
//   diner  name        class  notes
//   1      Novák Jan   1
//   2      Adam Petr   11
//   3      Bílá Eva    2B     blocked ("B")
//   4      Adam Petr   11     a namesake of diner 2, later in the file
//   5      Černý Ota   11     October not registered at price 0 (no row), November not registered at a price
//
// Every diner has month rows of kinds 1 and 2 for every month of the school year, all days blank.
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
#include "platform/clock.h"
#include "platform/codec.h"
#include "platform/qt/scripted_messages.h"
#include "platform/sql_memtable.h"
#include "tools/lib/installation.h"

namespace jidelna {

inline std::string U(const char* utf8) { return Utf8ToCp1250(utf8); }
inline TDateTime Day(int month, int day) { return EncodeDate(month >= 9 ? 2026 : 2027, month, day); }

class ClassTest : public testing::Test {
 protected:
  static constexpr int kPocetJidel = 2;

  void SetUp() override {
    previous = std::filesystem::current_path();
    folder = std::filesystem::temp_directory_path() /
             ("classes_" + std::to_string(::getpid()) + "_" +
              testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(folder);
    std::filesystem::create_directories(folder);
    std::filesystem::current_path(folder);
    MakeDataDirectory(folder, 2026);
    database.SetDatabaseName("data20262027\\");
    Fill();
  }
  void TearDown() override {
    std::filesystem::current_path(previous);
    std::filesystem::remove_all(folder);
  }

  void Fill() {
    TDsDbfTable zaci;
    Configure(zaci, CanteenTable::Zaci);
    zaci.Open();
    for (auto [id, jmeno, trida, blokace] : std::vector<std::tuple<int, const char*, const char*, const char*>>{
             {1, "Novák Jan", "1", ""}, {2, "Adam Petr", "11", ""}, {3, "Bílá Eva", "2B", "B"},
             {4, "Adam Petr", "11", ""}, {5, "Černý Ota", "11", ""}}) {
      zaci.Append();
      zaci.FieldByName("ID").SetAsInteger(id);
      zaci.FieldByName("JMENO").SetAsString(U(jmeno));
      zaci.FieldByName("TRIDA").SetAsString(trida);
      zaci.FieldByName("BLOKACE").SetAsString(blokace);
      zaci.Post();
    }
    zaci.Close();

    TDsDbfTable jidlo;
    Configure(jidlo, CanteenTable::Jidlo);
    jidlo.Open();
    for (int id = 1; id <= 5; ++id)
      for (int month : SchoolYearMonths())
        for (int kind = 1; kind <= kPocetJidel; ++kind) {
          jidlo.Append();
          jidlo.FieldByName("ID").SetAsInteger(id);
          jidlo.FieldByName("MESIC").SetAsInteger(month);
          jidlo.FieldByName("ROK").SetAsString(std::to_string(YearOfMonth(month, 2026)));
          jidlo.FieldByName("JIDLO").SetAsString(std::to_string(kind));
          const bool notRegistered = id == 5 && (month == 10 || month == 11);
          jidlo.FieldByName("ZRUSEN").SetAsString(notRegistered ? "Z" : "");
          jidlo.FieldByName("SAZBA").SetAsString(id == 5 && month == 10 ? "0" : "30.50");
          jidlo.Post();
        }
    jidlo.Close();

    TDsDbfTable svatky;
    Configure(svatky, CanteenTable::Svatky);
    svatky.Open();
    for (auto [day, month] : {std::pair{28, 10}, {17, 11}}) svatky.AppendRecord({int64_t{day}, int64_t{month}});
    svatky.Close();

    TDsDbfTable ceny;
    Configure(ceny, CanteenTable::Ceny);
    ceny.Open();
    for (const char* trida : {"1", "11", "2B"}) {
      ceny.Append();
      ceny.FieldByName("TRIDA").SetAsString(trida);
      ceny.Post();
    }
    ceny.Close();
  }

  void Configure(TDsDbfTable& t, CanteenTable which) {
    t.SetDatabase(&database);
    t.SetTableName(TableFileName(which));
  }

  // DEN1..DEN31 of a month row, one character each ("." for a blank day): easy to compare whole.
  std::string States(int id, int month, int kind = 1) {
    TDsDbfTable jidlo;
    Configure(jidlo, CanteenTable::Jidlo);
    jidlo.Open();
    EXPECT_TRUE(jidlo.Locate(keys::kMonthOrder, {Variant(int64_t{id}), Variant(int64_t{month}),
                                                 Variant(std::to_string(kind))}));
    std::string states;
    for (int day = 1; day <= 31; ++day) {
      const std::string den = jidlo.FieldByName(DayStateField(day)).AsString();
      states += den.empty() || den == " " ? std::string(".") : den;
    }
    jidlo.Close();
    return states;
  }
  void SetDay(int id, int month, int day, const std::string& den, const std::string& code = "", int kind = 1) {
    TDsDbfTable jidlo;
    Configure(jidlo, CanteenTable::Jidlo);
    jidlo.Open();
    ASSERT_TRUE(jidlo.Locate(keys::kMonthOrder, {Variant(int64_t{id}), Variant(int64_t{month}),
                                                 Variant(std::to_string(kind))}));
    jidlo.Edit();
    jidlo.FieldByName(DayStateField(day)).SetAsString(den);
    jidlo.FieldByName(DayOrderField(day)).SetAsString(code);
    jidlo.Post();
    jidlo.Close();
  }

  // The marker of a full send whose fortnight starts on `monday`.
  static void WriteMarker(TDateTime monday) {
    const std::filesystem::path marker = LocalPath(kTerminalMarkerFile);
    std::filesystem::create_directories(marker.parent_path());
    ASSERT_TRUE(WriteTerminalMarker(marker, {monday, "07:00:00", monday}));
  }

  std::filesystem::path previous;
  std::filesystem::path folder;
  ScriptedMessages messages;
  FixedClock clock{EncodeDateTime(2026, 10, 29, 10, 0, 0)};
  TDsDatabase database;
  SqlMemTable scratch;
  SqlMemQuery query{scratch};
};

}  // namespace jidelna
