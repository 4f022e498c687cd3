#pragma once
// A small school of the year 2026-2027 for the per-diner grid, on Thursday 29 October 2026: a card holder
// with two meal kinds, a diner without a card, holidays on Wednesday 28 October and Tuesday 17 November,
// and the surroundings of the terminal exchange (drive root, fixed clock, quick pauses, scripted messages).
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "app/orders/class_cancellations.h"
#include "app/terminal/terminal_exchange.h"
#include "app/terminal/terminal_marker.h"
#include "app/orders/diner_orders.h"
#include "app/settings/tables.h"
#include "dbf/dataset/dataset_dbf.h"
#include "platform/progress.h"
#include "tests/app/terminal/fixtures/terminal_fake.h"
#include "tests/app/terminal/fixtures/terminal_school.h"

namespace jidelna::test {

inline TDateTime Oct(int day) { return EncodeDate(2026, 10, day); }
inline TDateTime Nov(int day) { return EncodeDate(2026, 11, day); }

class DinerOrdersTest : public testing::Test {
 protected:
  DinerOrdersTest() {
    school.AddHoliday(28, 10);
    school.AddHoliday(17, 11);
    school.AddDiner(1, Cp("Novák Jan"), "CARD0001", "2", {}, true);
    school.AddDiner(2, Cp("Bez Karty"), "", "1", {}, true);
    SetClass(1, "3A");
    SetClass(2, "1B");
    otherCopy.SetDatabaseName(school.database.DatabaseName());
  }

  DinerOrdersContext Context(bool terminals = false, bool rezimTerminalu = false) {
    return {&school.database, 2026, terminals ? env.terminalSetting : "", rezimTerminalu};
  }
  DayColumns Month(int month) { return DniP(GridStart(false, Today(), month, 2026), Holidays(), 2026); }
  DayColumns FromMonday() { return DniP(GridStart(true, Today(), 0, 2026), Holidays(), 2026); }
  HolidayDays Holidays() { return ReadHolidayDays(school.database); }
  // The column of a day.
  static int Col(const OrderGrid& grid, TDateTime day) {
    for (int c = 1; c <= grid.Columns().Count(); ++c)
      if (grid.Columns().Column(c).day == day) return c;
    ADD_FAILURE() << "no column for " << FormatDate(day);
    return 0;
  }

  void SetClass(int id, const std::string& trida) { EditRow(CanteenTable::Zaci, "id", {Variant(int64_t{id})}, "TRIDA", trida); }
  void SetZrusen(int id, int month, int kind) {
    EditRow(CanteenTable::Jidlo, keys::kMonthOrder, {Variant(int64_t{id}), Variant(int64_t{month}), Variant(std::to_string(kind))},
            "ZRUSEN", "Z");
  }
  void DeleteRow(CanteenTable table, const std::string& keyFields, const std::vector<Variant>& key) {
    TDsDbfTable t;
    t.SetDatabase(&school.database);
    t.SetTableName(TableFileName(table));
    t.Open();
    ASSERT_TRUE(t.Locate(keyFields, key));
    t.Delete();
  }
  // The full send of today through the stand-in: the marker exists afterwards, journal and log start empty.
  void SendAll() {
    RecordedProgress progress;
    TerminalExchange exchange(school.database, env.terminalSetting, 2026, progress);
    ASSERT_TRUE(exchange.Odeslani());
    env.messages.Clear();
    std::filesystem::remove(env.terminalDir / "fake_terminal.journal");
  }
  std::vector<std::string> Texts() const { return env.messages.Texts(); }
  // The class cancelled on one day by the program on another computer.
  void OtherCopyCancelsClass(const std::string& trida, TDateTime day) {
    CancelClasses(otherCopy, {day, day, trida, {1, 2}, 2026}, NoProgress());
  }

  TerminalSurroundings env{EncodeDateTime(2026, 10, 29, 9, 15, 0)};
  TerminalSchool school{env.root / "data20262027", 2026};
  // The program on another computer, on the same data folder.
  TDsDatabase otherCopy;

 private:
  void EditRow(CanteenTable table, const std::string& keyFields, const std::vector<Variant>& key,
               const std::string& field, const std::string& value) {
    TDsDbfTable t;
    t.SetDatabase(&school.database);
    t.SetTableName(TableFileName(table));
    t.Open();
    ASSERT_TRUE(t.Locate(keyFields, key));
    t.Edit();
    t.FieldByName(field).SetAsString(value);
    t.Post();
  }
};

}  // namespace jidelna::test
