/*
 * Each test gets an empty school-year-2012 data directory in its own temporary folder, with four
 * classes already in the price table. Tests then add diners, JIDLO month records, serving-day
 * counts and holidays through the spec structs and the Add helpers. Each helper opens its own
 * table, appends or edits one record and posts it. Run builds a Calculation over db_ and then
 * reads the DISKETA feed back as FeedRecords, so a test checks the calculation only through that
 * table and through StoredAmount. The clock is fixed at 31 October 2012, so the calculation always
 * sees the same date.
 */
#pragma once
// A school year 2012-2013 in a temporary folder, filled row by row, and the report feed read back.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "app/settings/tables.h"
#include "billing/calculation/calculation.h"
#include "dbf/dataset/database.h"
#include "dbf/dataset/dataset_dbf.h"
#include "platform/clock.h"
#include "platform/codec.h"
#include "platform/qt/scripted_messages.h"
#include "tools/lib/installation.h"

// The specs below are written with designated initializers that leave the other fields at their defaults.
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"

namespace jidelna::billing_test {

namespace fs = std::filesystem;

// The argument is in hellers, so Kc(2500) is 25.00 crowns.
inline Money Kc(int64_t hellers) { return Money::FromHellers(hellers); }

// One ZACI row; with the defaults a diner sits in class 1A, group 1, number 1, and an empty jmeno
// is stored as "Diner <id>".
struct DinerSpec {
  int id = 0;
  std::string jmeno;
  std::string trida = "1A";
  int cislo = 1;
  std::string skupina = "1";
  std::string ucet;
  std::string kodBanky;
  Money pzal;
  Money jrZaloha;
  int jrzMesic = 0;
  int dph = 0;
};

// One JIDLO record; the default month 10 is October, and ROK is not given here but derived from
// mesic in AddMonth.
struct MonthSpec {
  int id = 0;
  int mesic = 10;
  int kind = 1;
  Money sazba = Kc(2500);
  std::string states;  // day states from day 1, ' ' = eats
  std::string codes;   // order codes from day 1
  std::string zrusen;
  Money castka;
  Money uhrazeno;
};

// One row of the feed as read back: every field's text, and the exact amount of each numeric field.
struct FeedRecord {
  // Holds an entry for every field of the row.
  std::map<std::string, std::string> text;
  std::map<std::string, Money> money;
  // True where the field is null, which the text alone cannot show.
  std::map<std::string, bool> blank;
  const std::string& S(const std::string& f) const { return text.at(f); }
  Money M(const std::string& f) const { return money.at(f); }
  // Whole crowns as Money::Crowns gives them.
  int64_t I(const std::string& f) const { return money.at(f).Crowns(); }
  bool Blank(const std::string& f) const { return blank.at(f); }
};

class BillingTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep parallel runs and separate tests out of each other's
    // folders.
    folder_ = fs::temp_directory_path() / ("billing_" + std::to_string(::getpid()) + "_" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears what an earlier aborted run may have left.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    // The data directory of the school year starting in 2012; all tables are opened from it
    // through db_.
    dir_ = MakeDataDirectory(folder_, 2012);
    db_.SetDatabaseName(dir_.string());
    AddClass("1A", "101", "1");
    AddClass("2B", "202", "2");
    AddClass("11A", "111", "1");
    AddClass("A", "100", "3");
  }
  void TearDown() override {
    // Closes the database before the folder is deleted, so no table is still open during removal.
    db_.Close();
    fs::remove_all(folder_);
  }

  void Open(TDsDbfTable& t, CanteenTable table) {
    t.SetDatabase(&db_);
    // The DBF file name comes from TableFileName, so tests name tables only by the enum.
    t.SetTableName(TableFileName(table));
    t.Open();
  }

  void AddClass(const std::string& trida, const std::string& vars, const std::string& skupina) {
    TDsDbfTable t;
    Open(t, CanteenTable::Ceny);
    t.Append();
    t.FieldByName("TRIDA").SetAsString(trida);
    t.FieldByName("VARS").SetAsString(vars);
    t.FieldByName("SKUPINA").SetAsString(skupina);
    t.Post();
  }

  void AddDiner(const DinerSpec& d) {
    TDsDbfTable t;
    Open(t, CanteenTable::Zaci);
    t.Append();
    t.FieldByName("ID").SetAsInteger(d.id);
    // An empty name becomes "Diner 5" for id 5.
    t.FieldByName("JMENO").SetAsString(d.jmeno.empty() ? "Diner " + std::to_string(d.id) : d.jmeno);
    t.FieldByName("TRIDA").SetAsString(d.trida);
    t.FieldByName("CISLO_ZAKA").SetAsInteger(d.cislo);
    t.FieldByName("SKUPINA").SetAsString(d.skupina);
    t.FieldByName("UCET").SetAsString(d.ucet);
    t.FieldByName("KOD_BANKY").SetAsString(d.kodBanky);
    t.FieldByName("PZAL").SetAsMoney(d.pzal);
    t.FieldByName("JR_ZALOHA").SetAsMoney(d.jrZaloha);
    t.FieldByName("JRZ_MESIC").SetAsInteger(d.jrzMesic);
    t.FieldByName("DPH").SetAsInteger(d.dph);
    t.Post();
  }

  void AddMonth(const MonthSpec& m) {
    TDsDbfTable t;
    Open(t, CanteenTable::Jidlo);
    t.Append();
    t.FieldByName("ID").SetAsInteger(m.id);
    t.FieldByName("MESIC").SetAsInteger(m.mesic);
    // The calendar year of the month within the school year starting in 2012, as YearOfMonth
    // computes it.
    t.FieldByName("ROK").SetAsString(std::to_string(YearOfMonth(m.mesic, 2012)));
    t.FieldByName("JIDLO").SetAsString(std::to_string(m.kind));
    t.FieldByName("SAZBA").SetAsMoney(m.sazba);
    t.FieldByName("ZRUSEN").SetAsString(m.zrusen);
    // Index d is day d+1; a blank leaves that day's field untouched, so "  X" sets only day 3.
    for (size_t d = 0; d < m.states.size(); ++d)
      if (m.states[d] != ' ') t.FieldByName(DayStateField(static_cast<int>(d) + 1)).SetAsString(std::string(1, m.states[d]));
    for (size_t d = 0; d < m.codes.size(); ++d)
      if (m.codes[d] != ' ') t.FieldByName(DayOrderField(static_cast<int>(d) + 1)).SetAsString(std::string(1, m.codes[d]));
    t.FieldByName("CASTKA").SetAsMoney(m.castka);
    t.FieldByName("UHRAZENO").SetAsMoney(m.uhrazeno);
    t.Post();
  }

  void SetServingDays(int month, int days) {
    TDsDbfTable t;
    Open(t, CanteenTable::Dni);
    // Edits the first DNI record, so the data directory must already hold one.
    t.First();
    t.Edit();
    t.FieldByName(ServingDaysField(month)).SetAsInteger(days);
    t.Post();
  }

  void AddHoliday(int day, int month) {
    TDsDbfTable t;
    Open(t, CanteenTable::Svatky);
    // Values are given in field order: day, then month.
    t.AppendRecord({Variant(int64_t{day}), Variant(int64_t{month})});
  }

  // Runs a calculation; warnings are answered and recorded in messages_.
  std::vector<FeedRecord> Run(CalculationRequest request, CalculationEnvironment env = {}) {
    // The request and environment are passed as given.
    Calculation run(db_, request, env);
    run.Run();
    // Only the feed is returned; amounts written back to JIDLO are read through StoredAmount.
    return ReadFeed();
  }

  std::vector<FeedRecord> ReadFeed() {
    std::vector<FeedRecord> rows;
    TDsDbfTable t;
    Open(t, CanteenTable::Disketa);
    for (t.First(); !t.Eof(); t.Next()) {
      FeedRecord r;
      for (int i = 0; i < t.FieldCount(); ++i) {
        TField& f = t.Fields(i);
        r.text[f.FieldName()] = f.AsString();
        r.blank[f.FieldName()] = f.IsNull();
        // Other field types get no money entry.
        if (t.NativeType(f) == 'N' || t.NativeType(f) == 'F') r.money[f.FieldName()] = f.AsMoney();
      }
      rows.push_back(std::move(r));
    }
    return rows;
  }

  // JIDLO.CASTKA of the record of a diner, month and meal kind.
  Money StoredAmount(int id, int month, int kind) {
    TDsDbfTable t;
    Open(t, CanteenTable::Jidlo);
    // A missing record only records a failure; the test goes on and CASTKA is read wherever the
    // cursor stands.
    if (!t.Locate(keys::kMonthOrder, {Variant(int64_t{id}), Variant(int64_t{month}), Variant(std::to_string(kind))}))
      ADD_FAILURE() << "no record " << id << "/" << month << "/" << kind;
    return t.FieldByName("CASTKA").AsMoney();
  }

  fs::path folder_;
  fs::path dir_;
  TDsDatabase db_;
  ScriptedMessages messages_;
  FixedClock clock_{EncodeDate(2012, 10, 31)};
};

// "X" on the given days (1-based), blanks elsewhere.
inline std::string Days(std::initializer_list<int> days, char state = 'X') {
  // One slot per day of a 31-day month; Days({3, 5}) gives blanks with X at indexes 2 and 4, and a
  // day outside 1..31 indexes past the string.
  std::string s(31, ' ');
  for (int d : days) s[d - 1] = state;
  return s;
}

}  // namespace jidelna::billing_test
