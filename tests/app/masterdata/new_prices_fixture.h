// A small school for the new-prices tests (school year 2008-2009): classes 1A and 2A of group A and 3B
// of group B; diner 1 in 1A, 2 in 2A, 3 in 3B, 4 who moved from 1A to 3B (his diner record names 3B),
// 5 without a class; month rows of September, December, January and March for meal kinds 1 and 2 of
// every diner and of diner 9, who is not in the diner table.
#pragma once
#include <map>
#include <tuple>
#include <string>
#include <vector>

#include "app/masterdata/new_prices.h"
#include "tests/app/masterdata/masterdata_fixture.h"
#include "tests/app/table_rows.h"

namespace jidelna {

class NewPricesTest : public MasterDataTest {
 public:
  using Row = test::TableRow;
  using Rows = test::TableRows;

 protected:
  void SetUp() override {
    MasterDataTest::SetUp();
    Configure(ceny, CanteenTable::Ceny);
    Configure(zaci, CanteenTable::Zaci);
    Configure(jidlo, CanteenTable::Jidlo);
    Fill();
  }
  // The school afresh, for the next case of a table.
  void Reset() {
    MakeDataDirectory(folder, 2008);
    Fill();
  }
  void Fill() {
    ceny.Open();
    for (auto [trida, skupina] : std::vector<std::pair<std::string, std::string>>{{"1A", "A"}, {"2A", "A"}, {"3B", "B"}}) {
      ceny.Append();
      ceny.FieldByName("TRIDA").SetAsString(trida);
      ceny.FieldByName("SKUPINA").SetAsString(skupina);
      for (int kind = 1; kind <= 5; ++kind) ceny.FieldByName(PortionPriceField(kind)).SetAsString("20.00");
      for (int c = 1; c <= 7; ++c) ceny.FieldByName(OtherPriceField(c)).SetAsString("1.00");
      ceny.Post();
    }
    ceny.Close();
    zaci.Open();
    for (auto [id, trida, skupina] : std::vector<std::tuple<int, std::string, std::string>>{
             {1, "1A", "A"}, {2, "2A", "A"}, {3, "3B", "B"}, {4, "3B", "B"}, {5, "", ""}}) {
      zaci.Append();
      zaci.FieldByName("ID").SetAsInteger(id);
      zaci.FieldByName("TRIDA").SetAsString(trida);
      zaci.FieldByName("SKUPINA").SetAsString(skupina);
      zaci.FieldByName("SAZBA").SetAsString("20.00");
      zaci.FieldByName("PZAL").SetAsString("400.00");
      for (int c = 1; c <= 7; ++c) zaci.FieldByName(OtherPriceField(c)).SetAsString("1.00");
      zaci.Post();
    }
    zaci.Close();
    jidlo.Open();
    for (int id : {1, 2, 3, 4, 5, 9})
      for (int kind : {1, 2})
        for (int month : {9, 12, 1, 3}) {
          jidlo.Append();
          jidlo.FieldByName("ID").SetAsInteger(id);
          jidlo.FieldByName("MESIC").SetAsInteger(month);
          jidlo.FieldByName("ROK").SetAsString(std::to_string(YearOfMonth(month, 2008)));
          jidlo.FieldByName("JIDLO").SetAsString(std::to_string(kind));
          jidlo.FieldByName("SAZBA").SetAsString("20.00");
          jidlo.FieldByName("DEN3").SetAsString("X");
          jidlo.Post();
        }
    jidlo.Close();
  }

  // The new prices of the tests: portion prices 31.50, 32.50, ... and other prices 1.25, 2.25, ...
  static Prices NewValues() {
    Prices prices;
    for (int kind = 1; kind <= 5; ++kind) prices.sazba[kind - 1] = Money::FromHellers(3050 + 100 * kind);
    for (int c = 1; c <= 7; ++c) prices.cena[c - 1] = Money::FromHellers(25 + 100 * c);
    return prices;
  }

  static Rows Read(TDsDbfTable& table) { return test::ReadTableRows(table); }

  TDsDbfTable ceny;
  TDsDbfTable zaci;
  TDsDbfTable jidlo;
};

}  // namespace jidelna
