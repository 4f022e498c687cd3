// The row rules on their own: payment type, variable symbol, VAT base and tax, the deposit month.
#include <gtest/gtest.h>

#include "billing/calculation/calculation.h"

namespace jidelna {
namespace {

TEST(PaymentTypeTest, FromBankCodeAndAccount) {
  struct Case {
    const char* kodBanky;
    const char* ucet;
    bool sporozirOn;
    const char* type;
  } cases[] = {
      {"0800", "123-456", true, "S"},  {"0800", "123-456", false, "B"}, {"0100", "123-456", true, "B"},
      {"", "*", true, "*"},            {"", "H", false, "H"},           {"", "F", false, "F"},
      {"", "Hotove", false, "H"},      {"", "", false, ""},             {"", "123", false, "1"},
  };
  // From the cases: bank code 0800 gives S only with sporozirOn, and other bank codes give B. With
  // no bank code the type is the account's first character, so "Hotove" gives H, "123" gives 1,
  // and an empty account gives an empty type.
  for (const Case& c : cases)
    EXPECT_EQ(PaymentType(c.kodBanky, c.ucet, c.sporozirOn), c.type) << c.kodBanky << "/" << c.ucet << "/" << c.sporozirOn;
}

TEST(VariableSymbolTest, YearMonthClassAndNumber) {
  struct Case {
    const char* rok;
    int mesic;
    const char* vars;
    int cislo;
    bool deposit;
    const char* vs;
  } cases[] = {
      {"2012", 9, "105", 7, false, "120910507"},
      {"2012", 12, "105", 7, false, "121210507"},
      {"2013", 3, "105", 7, false, "130310507"},
      {"2013", 3, "105", 123, false, "130310523"},
      {"2013", 3, "105", 45, true, "9130310545"},
  };
  // Two-digit year, two-digit month, the class's vars, and the last two digits of the number:
  // 2013, 3, 105, 123 gives 13 03 105 23. A deposit puts 9 in front.
  for (const Case& c : cases) EXPECT_EQ(VariableSymbol(c.rok, c.mesic, c.vars, c.cislo, c.deposit), c.vs);
}

TEST(VatTest, BaseToHellersTaxFromWholeCrowns) {
  struct Case {
    int64_t portions;
    int64_t priceHellers;
    int year;
    bool reduced;
    int64_t baseHellers;
    int64_t taxHellers;
  } cases[] = {
      {20, 2500, 2013, true, 43478, 6525},    // 434.78 -> 435 crowns, 15 %
      {20, 2500, 2012, true, 43860, 6146},    // 438.60 -> 439 crowns, 14 %
      {20, 2500, 2013, false, 41322, 8673},   // 413.22 -> 413 crowns, 21 %
      {20, 2500, 2012, false, 41667, 8340},   // 416.67 -> 417 crowns, 20 %
      {0, 2500, 2013, true, 0, 0},
      {-2, 2500, 2013, true, -4348, -645},    // negative portions give a negative base
  };
  // The base is portions times price divided by one plus the rate, kept to hellers. The tax is the
  // rate applied to the base rounded to whole crowns: 20 × 25.00 / 1.15 = 434.78, rounded to 435,
  // and 435 × 15 % = 65.25.
  for (const Case& c : cases) {
    const VatRates rates = VatRatesOfYear(c.year);
    const VatPart part = VatOf(c.portions, Money::FromHellers(c.priceHellers), c.reduced ? rates.reduced : rates.standard);
    EXPECT_EQ(part.base.Hellers(), c.baseHellers) << c.portions << " " << c.year << " " << c.reduced;
    EXPECT_EQ(part.tax.Hellers(), c.taxHellers) << c.portions << " " << c.year << " " << c.reduced;
  }
}

TEST(VatTest, HalfCrownGoesToTheEvenNeighbour) {
  // Rate 38 makes exact halves: a base of 2.50 rounds to 2 crowns and 3.50 to 4, so the tax is 2 ×
  // 38 and 4 × 38 hellers.
  const VatPart twoAndHalf = VatOf(1, Money::FromHellers(345), 38);    // 3.45 / 1.38 = 2.50 -> 2
  EXPECT_EQ(twoAndHalf.base.Hellers(), 250);
  EXPECT_EQ(twoAndHalf.tax.Hellers(), 2 * 38);
  const VatPart threeAndHalf = VatOf(1, Money::FromHellers(483), 38);  // 4.83 / 1.38 = 3.50 -> 4
  EXPECT_EQ(threeAndHalf.base.Hellers(), 350);
  EXPECT_EQ(threeAndHalf.tax.Hellers(), 4 * 38);
}

// rzBanky shows the deposit only in month jrzMesic. rzSeznamTridy shows it every month.
// rzSeznamZaku shows it from September up to the month before jrzMesic, so jrzMesic 2 gives
// September to January, 9 gives none, and 0 gives all.
TEST(DepositMonthTest, WhichMonthsShowTheDeposit) {
  struct Case {
    int mode;
    int jrzMesic;
    std::vector<int> months;  // months of the school year that show it
  } cases[] = {
      {rzBanky, 10, {10}},
      {rzBanky, 0, {}},
      {rzSeznamTridy, 10, {9, 10, 11, 12, 1, 2, 3, 4, 5, 6, 7, 8}},
      {rzSeznamZaku, 10, {9}},
      {rzSeznamZaku, 2, {9, 10, 11, 12, 1}},
      {rzSeznamZaku, 9, {}},
      {rzSeznamZaku, 0, {9, 10, 11, 12, 1, 2, 3, 4, 5, 6, 7, 8}},
  };
  for (const Case& c : cases) {
    std::vector<int> shown;
    // Months in school-year order, September to August, so the expected lists keep that order.
    for (int m : {9, 10, 11, 12, 1, 2, 3, 4, 5, 6, 7, 8})
      if (DepositShows(c.mode, c.jrzMesic, m)) shown.push_back(m);
    EXPECT_EQ(shown, c.months) << "mode " << c.mode << " month " << c.jrzMesic;
  }
}

}  // namespace
}  // namespace jidelna
