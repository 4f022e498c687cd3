// New prices of a class or a group from a chosen month on: which class-list rows, diner records and
// month rows change, which keep their prices, and what stops the run before anything is written.
#include <set>

#include "platform/progress.h"
#include "tests/app/masterdata/new_prices_fixture.h"

namespace jidelna {
namespace {

using Scope = PriceTarget::Scope;

// Parses one field's text as Money; at throws when the row lacks the field.
Money Amount(const NewPricesTest::Row& row, const char* field) { return Money::Parse(row.at(field)); }

// Collects the five portion prices and seven other prices of a class-list row in the order of
// Prices.
Prices PricesOf(const NewPricesTest::Row& row) {
  Prices prices;
  for (int k = 1; k <= 5; ++k) prices.sazba[k - 1] = Amount(row, PortionPriceField(k).c_str());
  for (int n = 1; n <= 7; ++n) prices.cena[n - 1] = Amount(row, OtherPriceField(n).c_str());
  return prices;
}

TEST_F(NewPricesTest, PricesChangeForTheTargetFromTheChosenMonthOn) {
  struct Case {
    const char* name;
    PriceTarget target;
    int month;
    std::set<std::string> classes;  // CENY.DBF rows that change
    std::set<int> diners;           // diners whose records and month rows change
  };
  // Each case names the classes and diners expected to change; every other row must come back byte
  // for byte.
  const Case cases[] = {
      // January of 2008-2009: September and December keep their prices.
      {"class 1A from January", {Scope::Class, "1A", "A"}, 1, {"1A"}, {1}},
      // Diner 4 moved from 1A to 3B: his diner record decides.
      {"class 3B from September", {Scope::Class, "3B", "B"}, 9, {"3B"}, {3, 4}},
      {"group A from December", {Scope::Group, "", "A"}, 12, {"1A", "2A"}, {1, 2}},
      // Diner 5 has no class and so no group; diner 9 has no diner record.
      {"group B from March", {Scope::Group, "", "B"}, 3, {"3B"}, {3, 4}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Rebuilds the data directory, so a case never sees the prices of an earlier case.
    Reset();
    const Rows cenyBefore = Read(ceny), zaciBefore = Read(zaci), jidloBefore = Read(jidlo);
    // No regular payment, and the calendar year of the month in the school year from 2008:
    // September and December give 2008, January and March 2009.
    NewPrices change{c.target, NewValues(), std::nullopt, c.month, YearOfMonth(c.month, 2008)};
    RecordedProgress progress;
    const NewPricesResult result = ChangePrices(ceny, zaci, jidlo, change, progress);
    // The run leaves all three tables closed.
    EXPECT_FALSE(ceny.Active() || zaci.Active() || jidlo.Active());

    const Rows cenyAfter = Read(ceny), zaciAfter = Read(zaci), jidloAfter = Read(jidlo);
    ASSERT_EQ(cenyAfter.size(), cenyBefore.size());
    for (size_t i = 0; i < cenyAfter.size(); ++i) {
      Row expected = cenyBefore[i];
      // Only the price fields of the target classes may differ; all other fields must stay the
      // same.
      if (c.classes.count(expected["TRIDA"])) {
        EXPECT_EQ(PricesOf(cenyAfter[i]), NewValues()) << expected["TRIDA"];
        for (int k = 1; k <= 5; ++k) expected[PortionPriceField(k)] = cenyAfter[i].at(PortionPriceField(k));
        for (int n = 1; n <= 7; ++n) expected[OtherPriceField(n)] = cenyAfter[i].at(OtherPriceField(n));
      }
      EXPECT_EQ(cenyAfter[i], expected);
    }
    ASSERT_EQ(zaciAfter.size(), zaciBefore.size());
    for (size_t i = 0; i < zaciAfter.size(); ++i) {
      Row expected = zaciBefore[i];
      if (c.diners.count(std::stoi(expected["ID"]))) {
        // A changed diner record takes the kind-1 portion price as its SAZBA and all seven other
        // prices.
        EXPECT_EQ(Amount(zaciAfter[i], "SAZBA"), NewValues().sazba[0]);
        for (int n = 1; n <= 7; ++n)
          EXPECT_EQ(Amount(zaciAfter[i], OtherPriceField(n).c_str()), NewValues().cena[n - 1]);
        expected["SAZBA"] = zaciAfter[i].at("SAZBA");
        for (int n = 1; n <= 7; ++n) expected[OtherPriceField(n)] = zaciAfter[i].at(OtherPriceField(n));
      }
      EXPECT_EQ(zaciAfter[i], expected) << "the regular payment stays without \"přepsat\"";
    }
    ASSERT_EQ(jidloAfter.size(), jidloBefore.size());
    int changedRows = 0;
    for (size_t i = 0; i < jidloAfter.size(); ++i) {
      Row expected = jidloBefore[i];
      const int month = std::stoi(expected["MESIC"]);
      // Year times 100 plus month orders months across the year boundary: December 2008 is 200812
      // and January 2009 is 200901, so ">=" picks the right months.
      const int period = std::stoi(expected["ROK"]) * 100 + month;
      // Diner 9 is in no case's set, so his month rows never change, whatever the target.
      const bool changes = c.diners.count(std::stoi(expected["ID"])) && period >= change.Period();
      const int kind = std::stoi(expected["JIDLO"]);
      EXPECT_EQ(Amount(jidloAfter[i], "SAZBA"), changes ? NewValues().sazba[kind - 1] : Money::FromCrowns(20))
          << "diner " << expected["ID"] << " month " << month << " kind " << kind;
      expected["SAZBA"] = jidloAfter[i].at("SAZBA");
      EXPECT_EQ(jidloAfter[i], expected);
      // The bool adds 1 for each changed row.
      changedRows += changes;
    }
    EXPECT_EQ(result.classes, static_cast<int>(c.classes.size()));
    EXPECT_EQ(result.diners, static_cast<int>(c.diners.size()));
    EXPECT_EQ(result.monthRows, changedRows);
    // Two progress phases, and the last position reaches the number of month rows: 6 diners x 2
    // kinds x 4 months = 48.
    EXPECT_EQ(progress.BegunCount(), 2);
    EXPECT_EQ(progress.Positions().back(), static_cast<int>(jidloBefore.size()));
  }
}

TEST_F(NewPricesTest, TheRegularPaymentIsOverwrittenOnlyWhenAsked) {
  // A regular payment of 550 is given, so PZAL is rewritten for diners of class 2A only; the
  // others keep 400.
  NewPrices change{{Scope::Class, "2A", "A"}, NewValues(), Money::FromCrowns(550), 9, 2008};
  ChangePrices(ceny, zaci, jidlo, change, NoProgress());
  for (const Row& diner : Read(zaci))
    EXPECT_EQ(Amount(diner, "PZAL"), diner.at("ID") == "2" ? Money::FromCrowns(550) : Money::FromCrowns(400));
}

TEST_F(NewPricesTest, RunningTwiceChangesNothingFurther) {
  // A second identical run must leave all three tables exactly as the first run left them.
  NewPrices change{{Scope::Group, "", "A"}, NewValues(), Money::FromCrowns(550), 1, 2009};
  ChangePrices(ceny, zaci, jidlo, change, NoProgress());
  const Rows cenyOnce = Read(ceny), zaciOnce = Read(zaci), jidloOnce = Read(jidlo);
  ChangePrices(ceny, zaci, jidlo, change, NoProgress());
  EXPECT_EQ(Read(ceny), cenyOnce);
  EXPECT_EQ(Read(zaci), zaciOnce);
  EXPECT_EQ(Read(jidlo), jidloOnce);
}

TEST_F(NewPricesTest, AnAmountTooLargeForItsFieldStopsTheRunBeforeAnyWrite) {
  struct Case {
    const char* name;
    int kind;          // portion price made too large (0: none)
    bool bigPayment;   // regular payment too large
  };
  for (const Case& c : {Case{"portion price of kind 3", 3, false}, Case{"regular payment", 0, true}}) {
    SCOPED_TRACE(c.name);
    const Rows cenyBefore = Read(ceny), zaciBefore = Read(zaci), jidloBefore = Read(jidlo);
    NewPrices change{{Scope::Class, "1A", "A"}, NewValues(), std::nullopt, 9, 2008};
    // N 8.2 holds at most 99999.99, so one million crowns cannot be stored.
    if (c.kind) change.prices.sazba[c.kind - 1] = Money::FromCrowns(1000000);  // N 8.2 holds 99999.99
    if (c.bigPayment) change.pzal = Money::FromCrowns(100000000000);
    // The problem is reported before the run; the run itself throws, closes the tables and leaves
    // every row unchanged.
    EXPECT_FALSE(NewPricesProblem(ceny, zaci, jidlo, change).empty());
    EXPECT_THROW(ChangePrices(ceny, zaci, jidlo, change, NoProgress()), Exception);
    EXPECT_FALSE(ceny.Active() || zaci.Active() || jidlo.Active());
    EXPECT_EQ(Read(ceny), cenyBefore);
    EXPECT_EQ(Read(zaci), zaciBefore);
    EXPECT_EQ(Read(jidlo), jidloBefore);
  }
  // 99999 crowns and 9999999 hellers, which is 99999.99, are the largest amounts the fields hold,
  // so no problem is reported.
  NewPrices fits{{Scope::Class, "1A", "A"}, NewValues(), Money::FromCrowns(99999), 9, 2008};
  fits.prices.sazba[0] = Money::FromHellers(9999999);
  EXPECT_EQ(NewPricesProblem(ceny, zaci, jidlo, fits), "");
}

TEST_F(NewPricesTest, TheQuestionNamesTheClassOrTheGroupAndTheMonth) {
  // The question names a class by its name, or a group by its letter, and then the month number.
  EXPECT_EQ(NewPricesQuestion({Scope::Class, "1A", "A"}, 3), U("Změnit ceny u třídy 1A ?\nOd měsíce 3 ?"));
  EXPECT_EQ(NewPricesQuestion({Scope::Group, "", "B"}, 10), U("Změnit ceny u skupiny B ?\nOd měsíce 10 ?"));
}

}  // namespace
}  // namespace jidelna
