#pragma once
// A small school for the payment windows (school year 2012-2013, today 31.10.2012, two meal kinds):
//   1 Adam   1A no. 5  H           October: kind 1 450.50, kind 2 120.25 (kind 2 paid 99.99); November kind 1
//   2 Bára   1A no. 6  F123        October: kind 1 300.10
//   3 Cyril  1A no. 7  F           October: kind 1 200.00, kind 2 50.05
//   4 Dana   2B no. 1  F9          October: kind 1 333.33
//   5 Ema    2B no. 2  H / 0800    October: kind 1 410.00, kind 2 15.00
//   6 Filip  1A no. 8  * / 0800    October: kind 1 100.01
//   7 Hugo   without a class, no. 5, F
// Class codes: 1A 101, 2B 202, 11A 111, A 100 (A has no invoice payers).
#include <QLineEdit>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "tests/billing/billing_fixture.h"
#include "platform/codec_qt.h"

namespace jidelna::billing_test {

class PaymentsTest : public BillingTest {
 protected:
  using Row = std::map<std::string, std::string>;  // field -> text

  void SetUp() override {
    BillingTest::SetUp();
    AddDiner({.id = 1, .jmeno = C("Adam"), .trida = "1A", .cislo = 5, .ucet = "H"});
    AddDiner({.id = 2, .jmeno = C("Bára"), .trida = "1A", .cislo = 6, .ucet = "F123"});
    AddDiner({.id = 3, .jmeno = C("Cyril"), .trida = "1A", .cislo = 7, .ucet = "F"});
    AddDiner({.id = 4, .jmeno = C("Dana"), .trida = "2B", .cislo = 1, .ucet = "F9"});
    AddDiner({.id = 5, .jmeno = C("Ema"), .trida = "2B", .cislo = 2, .ucet = "H", .kodBanky = "0800"});
    AddDiner({.id = 6, .jmeno = C("Filip"), .trida = "1A", .cislo = 8, .ucet = "*", .kodBanky = "0800"});
    AddDiner({.id = 7, .jmeno = C("Hugo"), .trida = "", .cislo = 5, .ucet = "F"});
    AddMonth({.id = 1, .kind = 1, .castka = Kc(45050)});
    AddMonth({.id = 1, .kind = 2, .castka = Kc(12025), .uhrazeno = Kc(9999)});
    AddMonth({.id = 1, .mesic = 11, .kind = 1, .castka = Kc(47000)});
    AddMonth({.id = 2, .kind = 1, .castka = Kc(30010)});
    AddMonth({.id = 3, .kind = 1, .castka = Kc(20000)});
    AddMonth({.id = 3, .kind = 2, .castka = Kc(5005)});
    AddMonth({.id = 4, .kind = 1, .castka = Kc(33333)});
    AddMonth({.id = 5, .kind = 1, .castka = Kc(41000)});
    AddMonth({.id = 5, .kind = 2, .castka = Kc(1500)});
    AddMonth({.id = 6, .kind = 1, .castka = Kc(10001)});
    dbfZa_.SetDatabase(&db_);
    dbfZa_.SetTableName("ZACI.DBF");
  }

  static std::string C(const char* utf8) { return Utf8ToCp1250(utf8); }
  static std::string Text(const QLineEdit* edit) { return FromQString(edit->text()); }

  // Every month row, every field as text, in file order.
  std::vector<Row> Snapshot() {
    std::vector<Row> rows;
    TDsDbfTable t;
    Open(t, CanteenTable::Jidlo);
    for (t.First(); !t.Eof(); t.Next()) {
      Row r;
      for (int i = 0; i < t.FieldCount(); ++i) r[t.Fields(i).FieldName()] = t.Fields(i).AsString();
      rows.push_back(std::move(r));
    }
    return rows;
  }

  // "id/month/kind FIELD" of every field that differs.
  static std::vector<std::string> Changes(const std::vector<Row>& before, const std::vector<Row>& after) {
    std::vector<std::string> changes;
    if (before.size() != after.size()) return {"row count " + std::to_string(after.size())};
    for (size_t i = 0; i < before.size(); ++i)
      for (const auto& [field, text] : before[i])
        if (after[i].at(field) != text)
          changes.push_back(before[i].at("ID") + "/" + before[i].at("MESIC") + "/" + before[i].at("JIDLO") + " " + field);
    return changes;
  }

  struct Paid {
    Money amount;
    std::string date;  // "dd.mm.yyyy", empty for none
  };
  Paid PaidOn(int id, int month, int kind) {
    TDsDbfTable t;
    Open(t, CanteenTable::Jidlo);
    if (!t.Locate(keys::kMonthOrder, {Variant(int64_t{id}), Variant(int64_t{month}), Variant(std::to_string(kind))})) {
      ADD_FAILURE() << "no record " << id << "/" << month << "/" << kind;
      return {};
    }
    const TField& date = t.FieldByName("DAT_UHRADY");
    return {t.FieldByName("UHRAZENO").AsMoney(), date.IsNull() ? std::string() : FormatDate(date.AsDateTime())};
  }

  int16_t pocetJidel_ = 2;
  TDsDbfTable dbfZa_;
};

}  // namespace jidelna::billing_test
