// Runs of the calculation over small school years: amounts due, filters, grouping and order of the feed.
#include <gtest/gtest.h>

#include <fstream>
#include <functional>

#include "billing/calculation/amount_words.h"
#include "tests/billing/billing_fixture.h"
#include "platform/progress.h"

namespace jidelna::billing_test {
namespace {

// Returns the first feed row with the given diner id and meal kind (kind 1 unless given), or
// nullptr when none matches, so callers check it before reading.
const FeedRecord* RowOf(const std::vector<FeedRecord>& rows, int id, int kind = 1) {
  for (const FeedRecord& r : rows)
    if (r.I("ID") == id && r.I("JIDLO") == kind) return &r;
  return nullptr;
}

// Collects the ids in feed order, so comparing the result with a list checks both which diners
// were written and their order.
std::vector<int64_t> Ids(const std::vector<FeedRecord>& rows) {
  std::vector<int64_t> ids;
  for (const FeedRecord& r : rows) ids.push_back(r.I("ID"));
  return ids;
}

// Builds a request for one billing mode and period; month and year default to October 2012, the
// month most tests type serving days for.
CalculationRequest Month(int mode, int month = 10, int year = 2012) {
  CalculationRequest r;
  r.Rezim = static_cast<int16_t>(mode);
  r.VypMesic = static_cast<int16_t>(month);
  r.VypRok = static_cast<int16_t>(year);
  return r;
}

// Amount due per diner and meal kind: (serving days - serving days with any state, never below none) x
// price + regular payment - deposit of its month, written to the feed and to JIDLO.CASTKA.
TEST_F(BillingTest, AmountDuePerDinerAndMealKind) {
  // One diner per case: meal kind, day states, the registration flag, the regular payment (pzal),
  // the deposit and its month, then the expected day counts and amount in hellers.
  struct Case {
    const char* what;
    int kind;
    std::string states;
    const char* zrusen;
    int64_t pzal, jrz;
    int jrzMesic;
    int64_t celkem, odhlasek, pocet, kcHellers;
  } cases[] = {
      {"eats every day", 1, "", "", 0, 0, 0, 20, 0, 20, 50000},
      {"three days cancelled", 1, Days({2, 3, 4}), "", 0, 0, 0, 20, 3, 17, 42500},
      {"every state counts", 1, "XTiS", "", 0, 0, 0, 20, 4, 16, 40000},
      {"a weekend state cancels nothing", 1, Days({2, 6, 7}), "", 0, 0, 0, 20, 1, 19, 47500},
      {"more cancelled days than typed serving days", 1, std::string(31, 'X'), "", 40000, 0, 0, 20, 20, 0, 40000},
      {"all cancelled, deposit this month", 1, std::string(31, 'X'), "", 40000, 100000, 10, 20, 20, 0, -60000},
      {"deposit of another month", 1, "", "", 0, 100000, 11, 20, 0, 20, 50000},
      {"not registered", 1, Days({2}), "Z", 40000, 0, 0, 0, 0, 0, 40000},
      {"meal kind 2 without the regular payment", 2, Days({2, 3}), "", 40000, 0, 0, 20, 2, 18, 18000},
      {"meal kind 2 not registered", 2, "", "Z", 40000, 0, 0, 0, 0, 0, 0},
      {"words longer than the field", 1, "", "", 0, 77777700, 10, 20, 0, 20, -77727700},
  };
  // Every case shares October's 20 serving days. A kind 1 diner with three cancelled days owes 17
  // × 2500 = 42500 hellers. One with every day cancelled owes only the regular payment, 40000, or
  // 40000 − 100000 = −60000 when the deposit falls in October.
  SetServingDays(10, 20);
  int id = 0;
  for (const Case& c : cases) {
    ++id;
    // Each case gets its own diner id, which is how its row is found again below. Every account
    // has bank code 0100, so every diner belongs in the bank feed.
    AddDiner({.id = id, .ucet = "123", .kodBanky = "0100", .pzal = Kc(c.pzal), .jrZaloha = Kc(c.jrz), .jrzMesic = c.jrzMesic});
    // The month row starts at 999 hellers, so the stored-amount check shows the run replaced it,
    // even with 0 for the unregistered meal kind 2.
    AddMonth({.id = id, .kind = c.kind, .sazba = c.kind == 1 ? Kc(2500) : Kc(1000), .states = c.states, .zrusen = c.zrusen,
              .castka = Kc(999)});
  }
  // One row per case is expected, the unregistered ones included, with zero day counts.
  const auto rows = Run(Month(rzBanky));
  ASSERT_EQ(rows.size(), std::size(cases));
  id = 0;
  for (const Case& c : cases) {
    ++id;
    SCOPED_TRACE(c.what);
    const FeedRecord* r = RowOf(rows, id, c.kind);
    ASSERT_NE(r, nullptr);
    EXPECT_EQ(r->I("CELKEM"), c.celkem);
    EXPECT_EQ(r->I("ODHLASEK"), c.odhlasek);
    EXPECT_EQ(r->I("POCET"), c.pocet);
    EXPECT_EQ(r->M("KC"), Kc(c.kcHellers));
    // SLOVY keeps at most the first 40 characters of the amount in words; the last case's amount
    // is long enough to be cut.
    EXPECT_EQ(r->S("SLOVY"), CastkaSlovy(Kc(c.kcHellers)).substr(0, 40));
    EXPECT_EQ(StoredAmount(id, 10, c.kind), Kc(c.kcHellers));
  }
}

// Only a day state on a serving day cancels a portion: not one on a weekend (unless the canteen cooks at
// weekends), on a holiday or on a day the month does not have. The VAT report's issued portions and the
// day counts keep the same rule.
TEST_F(BillingTest, OnlyStatesOnServingDaysCancelPortions) {
  AddHoliday(16, 11);  // a Friday in 2012
  // November gets 21 serving days, so CELKEM is 21 with or without weekend meals.
  SetServingDays(11, 21);
  AddDiner({.id = 1, .ucet = "123", .kodBanky = "0100", .dph = 20});
  // Saturday 3, Sunday 4, the holiday and 31 November cancel nothing; Monday 5 is cancelled.
  std::string codes(31, ' ');
  // An A sits on a Saturday, a weekday and a day November lacks, and a D on a weekday and the
  // holiday. Without weekend meals that makes one standard and one reduced issued portion; with
  // them Saturday 3 adds a second standard one.
  for (int day : {3, 6, 31}) codes[day - 1] = 'A';  // issued at the standard rate
  for (int day : {7, 16}) codes[day - 1] = 'D';     // issued at the reduced rate
  AddMonth({.id = 1, .mesic = 11, .states = Days({3, 4, 5, 16, 31}), .codes = codes});

  struct Case {
    bool jidlaVikend;
    int64_t odhlasek, pocet, kcHellers, dni19, dni9, dayCelkem, dayOdhlasek;
  } cases[] = {
      {false, 1, 20, 50000, 1, 1, 1, 1},
      {true, 3, 18, 45000, 2, 1, 3, 3},  // the weekend is served: its states cancel
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.jidlaVikend ? "weekend meals" : "no weekend meals");
    CalculationEnvironment env;
    env.jidlaVikend = c.jidlaVikend;
    env.vatBasis = 1;  // "Vydáno"
    // Without weekend meals only Monday 5 cancels: 21 − 1 = 20 portions, 20 × 2500 = 50000
    // hellers. With them Saturday 3 and Sunday 4 cancel too: 18 × 2500 = 45000.
    auto rows = Run(Month(rzBanky, 11), env);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].I("CELKEM"), 21);
    EXPECT_EQ(rows[0].I("ODHLASEK"), c.odhlasek);
    EXPECT_EQ(rows[0].I("POCET"), c.pocet);
    EXPECT_EQ(rows[0].M("KC"), Kc(c.kcHellers));
    EXPECT_EQ(StoredAmount(1, 11, 1), Kc(c.kcHellers));

    // The VAT report over the same month applies the same day rule to the issued codes.
    rows = Run(Month(rzDph, 11), env);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].I("DNI19"), c.dni19);
    EXPECT_EQ(rows[0].I("DNI9"), c.dni9);

    // A day count from Saturday 3 to Monday 5. Without weekend meals only Monday counts, and it is
    // cancelled: 1 day, 1 cancelled, 0 portions. With them all three days count and all three are
    // cancelled.
    CalculationRequest days;
    days.Rezim = rzPorceSkupiny;
    days.DatumOd = EncodeDate(2012, 11, 3);
    days.DatumDo = EncodeDate(2012, 11, 5);
    rows = Run(days, env);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].I("CELKEM"), c.dayCelkem);
    EXPECT_EQ(rows[0].I("ODHLASEK"), c.dayOdhlasek);
    EXPECT_EQ(rows[0].I("POCET"), 0);
  }
}

// The feed holds only diner 2, which matches both the id and the class filter, yet diner 1 is
// billed too: 19 × 2500 = 47500 hellers after one cancelled day. A month row whose id has no diner
// gets 0 and one warning naming the id. November's row keeps its amount.
TEST_F(BillingTest, AmountsDueAreWrittenForEveryDinerWhateverTheFilters) {
  SetServingDays(10, 20);
  AddDiner({.id = 1, .ucet = "H"});
  AddDiner({.id = 2, .trida = "2B", .ucet = "1", .kodBanky = "0100"});
  AddMonth({.id = 1, .states = Days({1})});
  AddMonth({.id = 2});
  AddMonth({.id = 2, .mesic = 11, .castka = Kc(777)});
  AddMonth({.id = 99, .castka = Kc(777)});  // no such diner: its amount due becomes 0
  CalculationRequest request = Month(rzBanky);
  request.FiltrId = 2;
  request.FiltrTridy = "2B";
  const auto rows = Run(request);
  EXPECT_EQ(Ids(rows), (std::vector<int64_t>{2}));
  EXPECT_EQ(StoredAmount(1, 10, 1), Kc(47500));
  EXPECT_EQ(StoredAmount(2, 10, 1), Kc(50000));
  EXPECT_EQ(StoredAmount(2, 11, 1), Kc(777));  // another month is not touched
  EXPECT_EQ(StoredAmount(99, 10, 1), Kc(0));
  EXPECT_EQ(messages_.Texts(), (std::vector<std::string>{"neni id 99"}));
  EXPECT_EQ(messages_.Shown()[0].caption, "Warning");
}

// Each mode takes one payment type, set by the account: bank code 0800 goes to the savings-bank
// mode, "*" to slips, "H" to cash, "F" to invoices, and the 0100 account to banks. With the
// savings bank off, the 0800 diner falls into the bank feed and the savings-bank mode writes
// nothing.
TEST_F(BillingTest, PaymentTypeFiltersOfTheBillingModes) {
  SetServingDays(10, 20);
  AddDiner({.id = 1, .ucet = "1-2", .kodBanky = "0800"});
  AddDiner({.id = 2, .ucet = "3-4", .kodBanky = "0100"});
  AddDiner({.id = 3, .ucet = "*"});
  AddDiner({.id = 4, .ucet = "H"});
  AddDiner({.id = 5, .ucet = "F"});
  AddDiner({.id = 6, .ucet = ""});
  for (int id = 1; id <= 6; ++id) AddMonth({.id = id});
  struct Case {
    int mode;
    bool sporozirOn;
    std::vector<int64_t> ids;
  } cases[] = {
      {rzSporoziro, true, {1}}, {rzBanky, true, {2}},    {rzSlozenky, true, {3}}, {rzHotove, true, {4}},
      {rzFaktury, true, {5}},   {rzSporoziro, false, {}}, {rzBanky, false, {1, 2}},
  };
  for (const Case& c : cases) {
    CalculationEnvironment env;
    env.sporozirOn = c.sporozirOn;
    EXPECT_EQ(Ids(Run(Month(c.mode), env)), c.ids) << "mode " << c.mode << " savings bank " << c.sporozirOn;
  }
  // Every diner was billed by each run, the one without a payment type too.
  EXPECT_EQ(StoredAmount(6, 10, 1), Kc(50000));
}

// Diner 1 paid September in full and is not listed. Its October owes 50000 plus 10000 for kind 2.
// November, after the run month, is not listed. Diner 2's October, paid 60000 against 50000, is
// still listed, and so is diner 3's unpaid September. The month mode lists October rows only,
// diner 3's fully paid one included.
TEST_F(BillingTest, NonPayersByPaymentType) {
  AddDiner({.id = 1, .ucet = "H"});
  AddDiner({.id = 2, .ucet = "1", .kodBanky = "0100"});
  AddDiner({.id = 3, .ucet = "*"});
  AddMonth({.id = 1, .mesic = 9, .castka = Kc(50000), .uhrazeno = Kc(50000)});
  AddMonth({.id = 1, .mesic = 10, .castka = Kc(50000)});
  AddMonth({.id = 1, .mesic = 10, .kind = 2, .castka = Kc(10000)});
  AddMonth({.id = 1, .mesic = 10, .kind = 3, .zrusen = "Z", .castka = Kc(5000)});
  AddMonth({.id = 1, .mesic = 11, .castka = Kc(50000)});
  AddMonth({.id = 2, .mesic = 10, .castka = Kc(50000), .uhrazeno = Kc(60000)});
  AddMonth({.id = 3, .mesic = 9, .castka = Kc(50000)});
  AddMonth({.id = 3, .mesic = 10, .castka = Kc(50000), .uhrazeno = Kc(50000)});
  struct Case {
    int mode;
    const char* types;
    std::vector<std::pair<int64_t, int64_t>> idMonth;
  } cases[] = {
      {rzNeplatici, "HB*", {{1, 10}, {2, 10}, {3, 9}}},  // in order of class, name, year and month
      {rzNeplatici, "H", {{1, 10}}},
      {rzNeplatici, "", {}},
      {rzNeplaticiMesic, "HB*", {{1, 10}, {2, 10}, {3, 10}}},
  };
  CalculationEnvironment env;
  // Three meal kinds are taken into account, so kinds 2 and 3 are read; kind 3 stays out because
  // it is marked Z.
  env.pocetJidel = 3;
  for (const Case& c : cases) {
    CalculationRequest request = Month(c.mode);
    // An empty type filter lists nobody rather than every type.
    request.FiltrTypPlatby = c.types;
    const auto rows = Run(request, env);
    std::vector<std::pair<int64_t, int64_t>> got;
    for (const FeedRecord& r : rows) got.emplace_back(r.I("ID"), r.I("MESIC"));
    EXPECT_EQ(got, c.idMonth) << "mode " << c.mode << " types " << c.types;
    if (const FeedRecord* r = RowOf(rows, 1); r && r->I("MESIC") == 10) {
      EXPECT_EQ(r->M("CASTKA"), Kc(60000));  // kind 2 joins, the unregistered kind 3 does not
      EXPECT_EQ(r->M("UHRAZENO"), Kc(0));
    }
  }
}

// The variable symbol is the year's last two digits, the month, three digits for the class ("101"
// for 1A, "202" for 2B) and the diner's number in two digits: 7 gives "07", 123 gives "23". For
// class ZZ the symbol stays empty and one warning names the class.
TEST_F(BillingTest, VariableSymbolAndClassWarnings) {
  SetServingDays(10, 20);
  AddDiner({.id = 1, .trida = "1A", .cislo = 7, .ucet = "H", .jrZaloha = Kc(150000), .jrzMesic = 9});
  AddDiner({.id = 2, .trida = "2B", .cislo = 123, .ucet = "H"});
  AddDiner({.id = 3, .trida = "ZZ", .cislo = 1, .ucet = "H"});
  for (int id = 1; id <= 3; ++id) AddMonth({.id = id});
  auto rows = Run(Month(rzHotove));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(RowOf(rows, 1)->S("VS"), "121010107");
  EXPECT_EQ(RowOf(rows, 2)->S("VS"), "121020223");
  EXPECT_EQ(RowOf(rows, 3)->S("VS"), "");
  EXPECT_EQ(messages_.Texts(), (std::vector<std::string>{"neni trida ZZ"}));

  // The deposit run: one row per diner with a deposit, collected (not deducted), "9" in front of the symbol.
  CalculationRequest deposit = Month(rzHotove);
  // SJrz turns the run into the deposit run.
  deposit.SJrz = 1;
  StoredAmount(1, 10, 1);
  const Money before = StoredAmount(1, 10, 1);
  // Only diner 1 has a deposit. It is collected as a positive 150000 hellers, though its month is
  // September and the run is for October.
  rows = Run(deposit);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].M("KC"), Kc(150000));
  EXPECT_EQ(rows[0].S("VS"), "9121010107");
  // Its period is the month the run is made for, which the reports and slips print.
  EXPECT_EQ(rows[0].I("MESIC"), 10);
  EXPECT_EQ(rows[0].S("ROK"), "2012");
  EXPECT_TRUE(rows[0].Blank("JIDLO"));
  EXPECT_EQ(rows[0].S("TYPPLATBY"), "H");
  // The deposit run writes no amount due: the stored amount stays as the cash run above left it.
  EXPECT_EQ(StoredAmount(1, 10, 1), before);
}

// With no filter the classes come out as 11A, 1A, 2B, A. The filter is a comma list of whole class
// names, so "1A" does not match "11A". An id filter naming no diner gives an empty feed.
TEST_F(BillingTest, ClassAndDinerFilters) {
  SetServingDays(10, 20);
  const char* classes[] = {"1A", "2B", "11A", "A"};
  for (int id = 1; id <= 4; ++id) {
    AddDiner({.id = id, .trida = classes[id - 1], .ucet = "H"});
    AddMonth({.id = id});
  }
  struct Case {
    const char* filter;
    int32_t id;
    std::vector<int64_t> ids;
  } cases[] = {{"", 0, {3, 1, 2, 4}}, {"1A,2B", 0, {1, 2}}, {"1A", 0, {1}}, {"", 4, {4}}, {"", 77, {}}};
  for (const Case& c : cases) {
    CalculationRequest request = Month(rzSeznamTridy);
    request.FiltrTridy = c.filter;
    request.FiltrId = c.id;
    EXPECT_EQ(Ids(Run(request)), c.ids) << c.filter << " " << c.id;
  }
}

// Each case's diner has day 1 cancelled and codes A, A, B, D, 1 on days 1 to 5. Rate code 20 with
// basis 1 counts the codes: three standard (A, A, B, the cancelled day included), one reduced,
// none for the digit. Basis 0, and codes 0, 9, 15 and 30 here, put all 20 − 1 = 19 portions under
// one column. Code 5 is counted from the codes and leaves DNI0 blank.
TEST_F(BillingTest, VatBasesPerCodeAndBasis) {
  SetServingDays(10, 20);
  struct Case {
    int dph;
    int basis;
    bool dni0Blank;
    int64_t dni0, dni9, dni19;
  } cases[] = {
      {20, 1, false, 0, 1, 3},  // "Vydáno": A-C standard, D-F reduced, cancelled days included
      {20, 0, false, 0, 0, 19},
      {0, 1, false, 19, 0, 0},
      {9, 1, false, 0, 19, 0},
      {15, 0, false, 0, 19, 0},
      {30, 1, false, 0, 0, 19},
      {5, 1, true, 0, 1, 3},  // outside the table: only what was counted
  };
  int id = 0;
  for (const Case& c : cases) {
    // Dropping and recreating the diner table before each case leaves one diner per run, as the
    // one-row check needs; the id still grows from case to case.
    db_.Close();
    fs::remove(dir_ / "zaci.dbf");
    CreateCanteenTable(db_, CanteenTable::Zaci);
    CreateCanteenTable(db_, CanteenTable::Jidlo);
    ++id;
    AddDiner({.id = id, .ucet = "H", .dph = c.dph});
    AddMonth({.id = id, .states = Days({1}), .codes = "AABD1"});
    CalculationEnvironment env;
    env.vatBasis = c.basis;
    const auto rows = Run(Month(rzDph), env);
    ASSERT_EQ(rows.size(), 1u);
    SCOPED_TRACE(std::to_string(c.dph) + " basis " + std::to_string(c.basis));
    // A blank DNI0 is told apart from a written 0.
    EXPECT_EQ(rows[0].Blank("DNI0"), c.dni0Blank);
    EXPECT_EQ(rows[0].I("DNI0"), c.dni0);
    EXPECT_EQ(rows[0].I("DNI9"), c.dni9);
    EXPECT_EQ(rows[0].I("DNI19"), c.dni19);
  }
}

// ZAKL matches the month's 50000 hellers divided by 1.15 for code 9 and by 1.21 for code 21 in
// 2013 (43478, 41322), and by 1.14 and 1.20 in 2012 (43860, 41667). Code 21 lands in the 19
// columns in both years, and its zero-rate base stays 0.
TEST_F(BillingTest, VatRatesFollowTheYear) {
  SetServingDays(10, 20);
  AddDiner({.id = 1, .ucet = "H", .dph = 9});
  AddDiner({.id = 2, .ucet = "H", .dph = 21});
  AddMonth({.id = 1});
  AddMonth({.id = 2});
  struct Case {
    int year;
    int64_t zakl9, dan9, zakl19, dan19;
  } cases[] = {{2013, 43478, 6525, 41322, 8673}, {2012, 43860, 6146, 41667, 8340}};
  for (const Case& c : cases) {
    const auto rows = Run(Month(rzDph, 10, c.year));
    EXPECT_EQ(RowOf(rows, 1)->M("ZAKL9"), Kc(c.zakl9)) << c.year;
    EXPECT_EQ(RowOf(rows, 1)->M("DAN9"), Kc(c.dan9)) << c.year;
    EXPECT_EQ(RowOf(rows, 2)->M("ZAKL19"), Kc(c.zakl19)) << c.year;
    EXPECT_EQ(RowOf(rows, 2)->M("DAN19"), Kc(c.dan19)) << c.year;
    EXPECT_EQ(RowOf(rows, 2)->M("ZAKL0"), Kc(0)) << c.year;
  }
}

// Thursday 4 and Friday 5 are the only serving days in the range, so each registered diner counts
// CELKEM 2. Letters A and C order and issue meals 1 and 3; a digit only orders; codes on Sunday 7
// or past the range count nothing. Unregistered diner 3 counts in no group. Rows come by meal kind
// first, then by the group key.
TEST_F(BillingTest, PortionCountsPerDayMode) {
  // Thursday 4 to Monday 8 October 2012; the 8th is a holiday, the 6th and 7th a weekend.
  AddHoliday(8, 10);
  AddDiner({.id = 1, .trida = "1A", .skupina = "1", .ucet = "H"});
  AddDiner({.id = 2, .trida = "2B", .skupina = "2", .ucet = "1", .kodBanky = "0100"});
  AddDiner({.id = 3, .trida = "1A", .skupina = "1", .ucet = "H"});
  AddMonth({.id = 1, .codes = "   A2 1 1"});
  AddMonth({.id = 2, .states = Days({5}), .codes = "   1"});
  AddMonth({.id = 3, .codes = "   1111", .zrusen = "Z"});
  AddMonth({.id = 1, .kind = 2, .sazba = Kc(1000), .codes = "   C"});
  struct Group {
    std::string key;
    int64_t jidlo, celkem, odhlasek, pocet, obj1, obj2, obj3, vyd1, vyd3;
  };
  // Each case groups the same diners by another field. In the price mode groups 1 and 2 share the
  // 2500-heller price (key 25) and merge: CELKEM 4, one cancelled, three portions.
  struct Case {
    int mode;
    const char* keyField;
    std::vector<Group> groups;
  } cases[] = {
      {rzPorceSkupiny, "SKUPINA", {{"1", 1, 2, 0, 2, 1, 1, 0, 1, 0}, {"2", 1, 2, 1, 1, 1, 0, 0, 0, 0}, {"1", 2, 2, 0, 2, 0, 0, 1, 0, 1}}},
      {rzPorceTridy, "TRIDA", {{"1A", 1, 2, 0, 2, 1, 1, 0, 1, 0}, {"2B", 1, 2, 1, 1, 1, 0, 0, 0, 0}, {"1A", 2, 2, 0, 2, 0, 0, 1, 0, 1}}},
      {rzPorceTypPlatby, "TYPPLATBY", {{"B", 1, 2, 1, 1, 1, 0, 0, 0, 0}, {"H", 1, 2, 0, 2, 1, 1, 0, 1, 0}, {"H", 2, 2, 0, 2, 0, 0, 1, 0, 1}}},
      {rzPorceSazby, "SAZBA", {{"25", 1, 4, 1, 3, 2, 1, 0, 1, 0}, {"10", 2, 2, 0, 2, 0, 0, 1, 0, 1}}},
  };
  for (const Case& c : cases) {
    CalculationRequest request;
    request.Rezim = static_cast<int16_t>(c.mode);
    request.DatumOd = EncodeDate(2012, 10, 4);
    request.DatumDo = EncodeDate(2012, 10, 8);
    const auto rows = Run(request);
    SCOPED_TRACE(c.mode);
    ASSERT_EQ(rows.size(), c.groups.size());
    for (size_t i = 0; i < rows.size(); ++i) {
      const Group& g = c.groups[i];
      const FeedRecord& r = rows[i];
      // SAZBA is numeric in the feed and is compared as an integer; the other keys are text.
      if (std::string(c.keyField) == "SAZBA") EXPECT_EQ(r.I("SAZBA"), std::stoi(g.key));
      else EXPECT_EQ(r.S(c.keyField), g.key);
      EXPECT_EQ(r.I("JIDLO"), g.jidlo);
      EXPECT_EQ(r.I("CELKEM"), g.celkem);
      EXPECT_EQ(r.I("ODHLASEK"), g.odhlasek);
      EXPECT_EQ(r.I("POCET"), g.pocet);
      EXPECT_EQ(r.I("OBJ1"), g.obj1);
      EXPECT_EQ(r.I("OBJ2"), g.obj2);
      EXPECT_EQ(r.I("OBJ3"), g.obj3);
      EXPECT_EQ(r.I("VYD1"), g.vyd1);
      EXPECT_EQ(r.I("VYD3"), g.vyd3);
    }
  }
}

// A day mode writes one row for each day of the range, in date order, with zeros on days that are
// not counted. Diner 1 orders on Thursday 4 and cancels Friday 5.
TEST_F(BillingTest, PortionCountsPerDayAndGroup) {
  AddHoliday(8, 10);
  AddDiner({.id = 1, .skupina = "1", .ucet = "H"});
  AddMonth({.id = 1, .states = Days({5}), .codes = "   1"});
  CalculationRequest request;
  request.Rezim = rzPorceSkupinyDen;
  request.DatumOd = EncodeDate(2012, 10, 4);
  request.DatumDo = EncodeDate(2012, 10, 8);
  RecordedProgress rowsProgress, days;
  Calculation run(db_, request, {}, rowsProgress, days);
  run.Run();
  const auto rows = ReadFeed();
  ASSERT_EQ(rows.size(), 5u);  // every day of the range, the uncounted ones with zeros
  const int64_t celkem[] = {1, 1, 0, 0, 0}, pocet[] = {1, 0, 0, 0, 0};
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(rows[i].S("DATUM"), FormatDate(EncodeDate(2012, 10, 4 + i)));
    EXPECT_EQ(rows[i].I("CELKEM"), celkem[i]) << i;
    EXPECT_EQ(rows[i].I("POCET"), pocet[i]) << i;
  }
  // Five days give the day bar a maximum of 4, and its last position reaches it.
  EXPECT_EQ(days.Maximum(), 4);
  EXPECT_EQ(days.Positions().back(), 4);
  // After the run the request's month reads October, the month of the range.
  EXPECT_EQ(request.VypMesic, 10);

  // One day: counted, and the day bar is never started.
  request.DatumDo = request.DatumOd;
  // A range of a single day still yields its row, and the day bar is never begun.
  RecordedProgress oneDay;
  Calculation single(db_, request, {}, rowsProgress, oneDay);
  single.Run();
  ASSERT_EQ(ReadFeed().size(), 1u);
  EXPECT_EQ(ReadFeed()[0].I("CELKEM"), 1);
  EXPECT_EQ(oneDay.BegunCount(), 0);
}

// Group 1's kind 1 row sums diners 1 and 2: 40 serving days, 2 cancelled, 38 × 2500 = 95000
// hellers, plus diner 1's regular payment of 10000, giving 105000. Kind 2 of group 1 is 20 × 1000
// = 20000.
TEST_F(BillingTest, SummaryByGroupAndByPaymentType) {
  SetServingDays(10, 20);
  AddDiner({.id = 1, .skupina = "1", .ucet = "H", .pzal = Kc(10000)});
  AddDiner({.id = 2, .skupina = "1", .ucet = "1", .kodBanky = "0100"});
  AddDiner({.id = 3, .skupina = "2", .ucet = "H"});
  AddMonth({.id = 1, .states = Days({1, 2})});
  AddMonth({.id = 2});
  AddMonth({.id = 3, .zrusen = "Z"});  // no serving days and no regular payment: no row
  AddMonth({.id = 1, .kind = 2, .sazba = Kc(1000)});

  CalculationRequest request = Month(rzSumarne);
  auto rows = Run(request);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].S("SKUPINA"), "1");
  EXPECT_EQ(rows[0].I("JIDLO"), 1);
  EXPECT_EQ(rows[0].I("CELKEM"), 40);
  EXPECT_EQ(rows[0].I("ODHLASEK"), 2);
  EXPECT_EQ(rows[0].I("POCET"), 38);
  EXPECT_EQ(rows[0].M("KCPOCET"), Kc(95000));
  EXPECT_EQ(rows[0].M("PZAL"), Kc(10000));
  EXPECT_EQ(rows[0].M("KC"), Kc(105000));
  EXPECT_EQ(rows[0].S("ROK"), "2012");
  EXPECT_EQ(rows[1].I("JIDLO"), 2);
  EXPECT_EQ(rows[1].M("KC"), Kc(20000));

  // Rozdelit 1 splits the summary by payment type as well: bank B comes before cash H, and cash
  // keeps its two meal kinds.
  request.Rozdelit = 1;
  rows = Run(request);
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].S("TYPPLATBY"), "B");
  EXPECT_EQ(rows[1].S("TYPPLATBY"), "H");
  EXPECT_EQ(rows[1].I("JIDLO"), 1);
  EXPECT_EQ(rows[2].I("JIDLO"), 2);
}

// Without Setridit, rows go by class and then by name in Czech order, with Čermák after Cibulka.
// Setridit sorts by bank code and then by account: the 0100 accounts 5-1 and 9-1 come first, then
// the three 1-1 accounts of 0300 in id order.
TEST_F(BillingTest, FinalOrderByClassNameAndMonthOrByAccount) {
  AddDiner({.id = 1, .jmeno = "Novak", .trida = "2B", .ucet = "9-1", .kodBanky = "0100"});
  AddDiner({.id = 2, .jmeno = "Adam", .trida = "2B", .ucet = "1-1", .kodBanky = "0300"});
  AddDiner({.id = 3, .jmeno = "Zeman", .trida = "1A", .ucet = "5-1", .kodBanky = "0100"});
  // Names are stored in code page 1250.
  AddDiner({.id = 4, .jmeno = Utf8ToCp1250("Čermák"), .trida = "2B", .ucet = "1-1", .kodBanky = "0300"});
  AddDiner({.id = 5, .jmeno = "Cibulka", .trida = "2B", .ucet = "1-1", .kodBanky = "0300"});
  for (int id : {1, 2, 3, 4, 5}) AddMonth({.id = id});
  CalculationRequest request = Month(rzSeznamTridy);
  EXPECT_EQ(Ids(Run(request)), (std::vector<int64_t>{3, 2, 5, 4, 1}));  // names in Czech order within a class
  request.Setridit = 1;
  EXPECT_EQ(Ids(Run(request)), (std::vector<int64_t>{3, 1, 2, 4, 5}));
}

// The card lists every month row of diner 5 in school-year order, September to January, with meal
// kinds in order within a month. KC is the regular payment less that month's deposit: 30000 −
// 100000 in September, 30000 in December, 0 for kind 2. January falls in 2013, so its symbol
// starts "1301".
TEST_F(BillingTest, CardModeListsEveryRecordOfOneDinerInSchoolYearOrder) {
  AddDiner({.id = 5, .ucet = "H", .pzal = Kc(30000), .jrZaloha = Kc(100000), .jrzMesic = 9});
  AddDiner({.id = 6, .ucet = "H"});
  AddMonth({.id = 5, .mesic = 1, .castka = Kc(100)});
  AddMonth({.id = 5, .mesic = 12, .castka = Kc(200), .uhrazeno = Kc(200)});
  AddMonth({.id = 5, .mesic = 9, .castka = Kc(300)});
  AddMonth({.id = 5, .mesic = 9, .kind = 2, .castka = Kc(400)});
  AddMonth({.id = 6, .mesic = 9});
  CalculationRequest request;
  request.Rezim = rzKarta;
  request.FiltrId = 5;
  request.VypRok = 2012;
  request.FiltrTridy = "2B";  // left by an earlier class list: the card shows its diner all the same
  const auto rows = Run(request);
  ASSERT_EQ(rows.size(), 4u);
  std::vector<std::pair<int64_t, int64_t>> order;
  for (const FeedRecord& r : rows) order.emplace_back(r.I("MESIC"), r.I("JIDLO"));
  EXPECT_EQ(order, (std::vector<std::pair<int64_t, int64_t>>{{9, 1}, {9, 2}, {12, 1}, {1, 1}}));
  EXPECT_EQ(rows[0].M("CASTKA"), Kc(300));
  EXPECT_EQ(rows[0].M("KC"), Kc(30000 - 100000));  // no counts: regular payment less the deposit of September
  EXPECT_EQ(rows[2].M("KC"), Kc(30000));
  EXPECT_EQ(rows[2].M("UHRAZENO"), Kc(200));
  EXPECT_EQ(rows[1].M("KC"), Kc(0));
  EXPECT_EQ(rows[3].S("VS"), "130110101");
}

// DNI has one character for each of October's 31 days: the state where one is set and "-"
// elsewhere. With Rozdelit 2 a day without a state shows its code letter (A on day 2, B on day 4),
// while states X and T hide codes 1 and 2. An unregistered row with a price stays, with DNI empty;
// one priced 0 is dropped.
TEST_F(BillingTest, ClassOverviewDayStringAndUnregisteredRows) {
  AddDiner({.id = 1, .ucet = "H"});
  AddDiner({.id = 2, .ucet = "H"});
  AddDiner({.id = 3, .ucet = "H"});
  AddMonth({.id = 1, .states = "X T", .codes = "1A2B"});
  AddMonth({.id = 2, .sazba = Kc(0), .zrusen = "Z"});  // dropped
  AddMonth({.id = 3, .zrusen = "Z"});                  // stays: it has a price
  CalculationRequest request = Month(rzPrehledTridy);
  auto rows = Run(request);
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0].S("DNI"), "X-T" + std::string(28, '-'));
  EXPECT_EQ(rows[0].I("ODHLASEK"), 2);
  EXPECT_EQ(rows[0].I("POCET"), 0);  // no serving days are read in this mode, and portions never go below none
  EXPECT_EQ(rows[1].I("ID"), 3);
  EXPECT_EQ(rows[1].S("DNI"), "");
  request.Rozdelit = 2;
  rows = Run(request);
  EXPECT_EQ(rows[0].S("DNI"), "XATB" + std::string(27, '-'));
}

// The other-prices mode writes one row per diner, for meal kind 1 unless the environment names
// another kind.
TEST_F(BillingTest, OtherPricesKeepOneMealKind) {
  SetServingDays(10, 20);
  AddDiner({.id = 1, .ucet = "H"});
  for (int kind : {1, 2, 3}) AddMonth({.id = 1, .kind = kind});
  CalculationEnvironment env;
  auto rows = Run(Month(rzOstatniCeny), env);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].I("JIDLO"), 1);
  env.otherPricesMealKind = "2";
  rows = Run(Month(rzOstatniCeny), env);
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0].I("JIDLO"), 2);
}

// The diner list has one row per diner and shows the October deposit in September but 0 in
// October. The class list has one row per meal kind and shows the deposit in both months.
TEST_F(BillingTest, DinerListShowsTheDepositStillToCome) {
  SetServingDays(9, 19);
  SetServingDays(10, 20);
  AddDiner({.id = 1, .ucet = "H", .jrZaloha = Kc(100000), .jrzMesic = 10});
  for (int month : {9, 10}) {
    AddMonth({.id = 1, .mesic = month});
    AddMonth({.id = 1, .mesic = month, .kind = 2});
  }
  struct Case {
    int mode;
    int month;
    size_t rows;
    int64_t deposit;
  } cases[] = {{rzSeznamZaku, 9, 1, 100000}, {rzSeznamZaku, 10, 1, 0}, {rzSeznamTridy, 9, 2, 100000}, {rzSeznamTridy, 10, 2, 100000}};
  for (const Case& c : cases) {
    const auto rows = Run(Month(c.mode, c.month));
    ASSERT_EQ(rows.size(), c.rows);
    EXPECT_EQ(RowOf(rows, 1)->M("JR_ZALOHA"), Kc(c.deposit)) << c.mode << " " << c.month;
  }
}

// The test switches the current directory to folder_, where it writes jidelna.ini, and restores
// the directory at the end. The first read keeps the arguments for meal kinds, savings bank and
// weekend meals, with VAT basis 0 and other-prices kind "1". The [TFdenik] keys written next set
// both.
TEST_F(BillingTest, SettingsOfTheRunComeFromTheSettingsFile) {
  const fs::path previous = fs::current_path();
  fs::current_path(folder_);
  CalculationEnvironment env = ReadCalculationEnvironment(2, true, true);
  EXPECT_EQ(env.pocetJidel, 2);
  EXPECT_TRUE(env.sporozirOn);
  EXPECT_TRUE(env.jidlaVikend);
  EXPECT_EQ(env.vatBasis, 0);
  EXPECT_EQ(env.otherPricesMealKind, "1");
  {
    std::ofstream ini(folder_ / "jidelna.ini");
    // The ComboBoxDPH item index becomes the VAT basis and the SpinEditCisloJidla value the
    // other-prices meal kind; lines end in CR LF.
    ini << "[TFdenik]\r\nsuiComboBoxDPH_ItemIndex=1\r\nsuiSpinEditCisloJidla_Value=3\r\n";
  }
  env = ReadCalculationEnvironment(1, false, false);
  EXPECT_EQ(env.vatBasis, 1);
  EXPECT_EQ(env.otherPricesMealKind, "3");
  fs::current_path(previous);
}

// A month mode walks its data several times, and each walk begins the row bar; the last walk
// covers the three feed rows. This month mode never begins the day bar.
TEST_F(BillingTest, ProgressFollowsEveryWalk) {
  SetServingDays(10, 20);
  for (int id = 1; id <= 3; ++id) {
    AddDiner({.id = id, .ucet = "H"});
    AddMonth({.id = id});
  }
  CalculationRequest request = Month(rzHotove);
  RecordedProgress rows, days;
  Calculation run(db_, request, {}, rows, days);
  run.Run();
  EXPECT_GT(rows.BegunCount(), 3);
  EXPECT_EQ(rows.Maximum(), 3);  // the last walk writes the three rows
  EXPECT_EQ(rows.Positions().back(), 3);
  EXPECT_EQ(days.BegunCount(), 0);
}

// Another program's change to a month row while billing goes on (a payment entered at another desk) stays:
// the amount due is written over the record as the file holds it then, not over the record as it was read.
TEST_F(BillingTest, APaymentEnteredWhileTheMonthIsBilledStays) {
  // Diner 2's extra November row makes four month rows, the walk length the payment sink watches
  // for.
  SetServingDays(10, 20);
  for (int id = 1; id <= 3; ++id) {
    AddDiner({.id = id, .ucet = "H"});
    AddMonth({.id = id});
  }
  AddMonth({.id = 2, .mesic = 11});
  // At every step of the walks over the four month rows, diner 2's payment of October grows by a crown.
  struct PaymentsMeanwhile : Progress {
    std::function<void()> pay;
    bool monthWalk = false;
    // Begin gets a walk's length. Only walks over the four month rows arm the payments, and any
    // other walk disarms them.
    void Begin(int maximum) override { monthWalk = maximum == 4; }
    void Step(int) override {
      if (monthWalk) pay();
    }
  } meanwhile;
  int64_t paid = 0;
  // Each payment finds diner 2's October kind 1 row by the month-order key (id, month, kind as
  // text), sets UHRAZENO to 100 hellers times the running count, and posts it.
  meanwhile.pay = [&] {
    TDsDbfTable t;
    Open(t, CanteenTable::Jidlo);
    ASSERT_TRUE(t.Locate(keys::kMonthOrder, {Variant(int64_t{2}), Variant(int64_t{10}), Variant(std::string("1"))}));
    t.Edit();
    t.FieldByName("UHRAZENO").SetAsMoney(Kc(100 * ++paid));
    t.Post();
  };
  CalculationRequest request = Month(rzHotove);
  Calculation run(db_, request, {}, meanwhile, NoProgress());
  run.Run();
  // More than three payments means both walks over the four rows paid.
  ASSERT_GT(paid, 3) << "payments entered in both walks";
  TDsDbfTable t;
  Open(t, CanteenTable::Jidlo);
  ASSERT_TRUE(t.Locate(keys::kMonthOrder, {Variant(int64_t{2}), Variant(int64_t{10}), Variant(std::string("1"))}));
  // The last payment survives next to the written amount due of 20 × 2500 = 50000 hellers.
  EXPECT_EQ(t.FieldByName("UHRAZENO").AsMoney(), Kc(100 * paid));
  EXPECT_EQ(t.FieldByName("CASTKA").AsMoney(), Kc(50000));
  for (int id : {1, 3}) EXPECT_EQ(StoredAmount(id, 10, 1), Kc(50000));
}

// Modes 7 and 350 are not billing modes: the feed is emptied and the stored 123 hellers is kept.
TEST_F(BillingTest, UnknownModeLeavesTheFeedEmptyAndBillsNothing) {
  SetServingDays(10, 20);
  AddDiner({.id = 1, .ucet = "H"});
  AddMonth({.id = 1, .castka = Kc(123)});
  // The class list leaves a one-row feed, so an empty feed after an unknown mode shows it was
  // cleared.
  Run(Month(rzSeznamTridy));
  ASSERT_EQ(ReadFeed().size(), 1u);
  EXPECT_TRUE(Run(Month(7)).empty());
  EXPECT_TRUE(Run(Month(350)).empty());
  EXPECT_EQ(StoredAmount(1, 10, 1), Kc(123));
}

// A month billed on a small school, checked row by row.
TEST_F(BillingTest, MonthBilledRowByRow) {
  // October has 21 serving days. Rows come in class and name order: Cerna (1A), then Novak with
  // both meal kinds, then Adam (2B); cash diner 4 is not in the bank feed. Novak's kind 1 is 19 ×
  // 2500 + 20000 = 67500, and kind 2 is 20 × 800 = 16000 without the regular payment. Adam's is 18
  // × 2700 − 50000 = −1400, since 'i' states cancel like the others.
  SetServingDays(10, 21);
  AddDiner({.id = 1, .jmeno = "Novak Jan", .trida = "1A", .cislo = 3, .ucet = "11-22", .kodBanky = "0100", .pzal = Kc(20000)});
  AddDiner({.id = 2, .jmeno = "Cerna Eva", .trida = "1A", .cislo = 1, .ucet = "33-44", .kodBanky = "0100"});
  AddDiner({.id = 3, .jmeno = "Adam Petr", .trida = "2B", .cislo = 12, .ucet = "55", .kodBanky = "0300", .jrZaloha = Kc(50000), .jrzMesic = 10});
  AddDiner({.id = 4, .jmeno = "Bily Karel", .trida = "1A", .cislo = 2, .ucet = "H"});
  AddMonth({.id = 1, .states = Days({1, 2})});
  AddMonth({.id = 1, .kind = 2, .sazba = Kc(800), .states = Days({1})});
  AddMonth({.id = 2, .sazba = Kc(2250)});
  AddMonth({.id = 3, .sazba = Kc(2700), .states = Days({10, 11, 12}, 'i')});
  AddMonth({.id = 4});
  const auto rows = Run(Month(rzBanky));
  struct Expected {
    int64_t id, jidlo;
    const char* jmeno;
    int64_t pocet, kcpocet, pzal, jrz, kc;
    const char* vs;
  } expected[] = {
      {2, 1, "Cerna Eva", 21, 47250, 0, 0, 47250, "121010101"},
      {1, 1, "Novak Jan", 19, 47500, 20000, 0, 67500, "121010103"},
      {1, 2, "Novak Jan", 20, 16000, 0, 0, 16000, "121010103"},
      {3, 1, "Adam Petr", 18, 48600, 0, 50000, -1400, "121020212"},
  };
  ASSERT_EQ(rows.size(), std::size(expected));
  for (size_t i = 0; i < rows.size(); ++i) {
    const Expected& e = expected[i];
    const FeedRecord& r = rows[i];
    SCOPED_TRACE(e.jmeno);
    EXPECT_EQ(r.I("ID"), e.id);
    EXPECT_EQ(r.I("JIDLO"), e.jidlo);
    EXPECT_EQ(r.S("JMENO"), e.jmeno);
    EXPECT_EQ(r.I("CELKEM"), 21);
    EXPECT_EQ(r.I("POCET"), e.pocet);
    EXPECT_EQ(r.M("KCPOCET"), Kc(e.kcpocet));
    EXPECT_EQ(r.M("PZAL"), Kc(e.pzal));
    EXPECT_EQ(r.M("JR_ZALOHA"), Kc(e.jrz));
    EXPECT_EQ(r.M("KC"), Kc(e.kc));
    EXPECT_EQ(r.S("SLOVY"), CastkaSlovy(Kc(e.kc)));
    EXPECT_EQ(r.S("VS"), e.vs);
    EXPECT_EQ(r.S("TYPPLATBY"), "B");
    EXPECT_EQ(r.S("ROK"), "2012");
    EXPECT_EQ(r.I("MESIC"), 10);
    EXPECT_EQ(StoredAmount(static_cast<int>(e.id), 10, static_cast<int>(e.jidlo)), Kc(e.kc));
  }
  EXPECT_EQ(StoredAmount(4, 10, 1), Kc(21 * 2500));  // the cash diner is billed too
  // Billing this month shows no message at all.
  EXPECT_TRUE(messages_.Shown().empty());
}

}  // namespace
}  // namespace jidelna::billing_test
