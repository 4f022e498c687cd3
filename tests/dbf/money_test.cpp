/*
 * Checks the Money amount type, which holds whole hellers (hundredths of a crown) as a 64-bit
 * integer, so sums, products and comparisons are exact integer arithmetic. Text from numeric table
 * fields goes in through TryParse, which gives no value on bad input, or through Parse, which
 * throws invalid_argument instead. ToString writes the amount back with two decimals and optional
 * separators. FromDouble rounds half away from zero and throws out_of_range when the amount cannot
 * fit, and ScanDecimalText with DecimalTextValue turns field text into a double.
 */
#include "dbf/money.h"

#include <gtest/gtest.h>

#include <charconv>
#include <stdexcept>

namespace jidelna {
namespace {

TEST(Money, SumsWithoutFloatingPointDrift) {
  // 599.87 and 597.77 become 59987 and 59777 hellers, and their integer sum of 119764 formats back
  // as 1197.64 with no rounding error.
  Money sum = Money::Parse("599.87") + Money::Parse("597.77");
  EXPECT_EQ(sum.Hellers(), 119764);
  EXPECT_EQ(sum.ToString(), "1197.64");
  EXPECT_EQ(sum, Money::Parse("1197.64"));
  // 0.10 added ten times is one crown exactly; with doubles it is not.
  Money dimes;
  for (int i = 0; i < 10; ++i) dimes += Money::Parse("0.1");
  EXPECT_EQ(dimes, Money::FromCrowns(1));
}

TEST(Money, MultipliesByCount) {
  Money portion = Money::Parse("27.90");
  // 27.90 is 2790 hellers, so three portions are 8370 hellers; the count may stand on either side
  // of the product, and a negative count keeps its sign.
  EXPECT_EQ((portion * 3).Hellers(), 8370);
  EXPECT_EQ((3 * portion).Hellers(), 8370);
  EXPECT_EQ((portion * 0).Hellers(), 0);
  EXPECT_EQ((portion * -2).ToString(), "-55.80");
}

TEST(Money, ComparesAndSubtracts) {
  Money due = Money::Parse("550");
  Money paid = Money::Parse("549.99");
  EXPECT_LT(paid, due);
  EXPECT_GT(due, paid);
  // 549.99 minus 550 is -1 heller, which formats with a leading zero and the sign as -0.01.
  EXPECT_EQ((paid - due).ToString(), "-0.01");
  EXPECT_EQ((-due).ToString(), "-550.00");
  EXPECT_TRUE((due - due).IsZero());
}

struct ParseCase {
  const char* text;
  int64_t hellers;
};

TEST(Money, ParsesNumericFieldText) {
  // Blanks on either side, a point or comma as separator, a sign, and a missing whole or
  // fractional part are accepted. A third decimal is rounded, so 1.005 is 100.5 hellers and
  // becomes 101, and 92233720368547758.07 is the largest amount that fits.
  const ParseCase cases[] = {
      {"  599.87", 59987},    // right-aligned field
      {"599.87  ", 59987},    // left-aligned by another tool
      {"-12.5", -1250},       // one decimal
      {"1234", 123400},       // no decimals
      {"", 0},                // empty field
      {"          ", 0},      // blank field
      {"0.00", 0},
      {"-0.00", 0},
      {"+3.10", 310},
      {".5", 50},
      {"-.05", -5},
      {"7.", 700},
      {"12,60", 1260},        // typed with the Czech decimal comma
      {"1.005", 101},         // third decimal rounds half away from zero
      {"-1.005", -101},
      {"1.0049", 100},
      {"  -7.995", -800},
      {"92233720368547758.07", INT64_MAX},
  };
  for (const ParseCase& c : cases) {
    std::optional<Money> m = Money::TryParse(c.text);
    ASSERT_TRUE(m.has_value()) << '"' << c.text << '"';
    EXPECT_EQ(m->Hellers(), c.hellers) << '"' << c.text << '"';
  }
}

TEST(Money, DecimalTextReadsAsTheSameDouble) {
  const std::pair<const char*, double> cases[] = {
      {"  599.87", 599.87}, {"599.87  ", 599.87}, {" -12,50 ", -12.5}, {"+3", 3},  {".5", 0.5},
      {"7.", 7},            {"-0,05", -0.05},     {"1234567890123456789012345678901234567890,5", 1.2345678901234568e39},
  };
  for (const auto& [text, value] : cases) {
    DecimalText number;
    ASSERT_TRUE(ScanDecimalText(text, number)) << text;
    EXPECT_DOUBLE_EQ(DecimalTextValue(number), value) << text;
  }
  // Exponents, a second separator, letters, a blank after the sign and asterisk-filled fields are
  // refused, and so are empty and blank text, which Money::TryParse instead reads as zero.
  DecimalText number;
  for (const char* text : {"", "   ", "1e3", "1.2.3", "12a", "- 5", "*****"})
    EXPECT_FALSE(ScanDecimalText(text, number)) << text;
  // Every length of whole and fractional digits gives the correctly rounded double.
  uint64_t seed = 12345;
  // The seed advances a fixed generator, so the same 20000 texts are tried on every run.
  for (int n = 0; n < 20000; ++n) {
    seed = seed * 6364136223846793005u + 1442695040888963407u;
    // The top four bits give 0 to 15 whole digits and the next four bits 0 to 15 fractional
    // digits, each cut from a decimal string derived from the seed.
    const int wholeDigits = static_cast<int>(seed >> 60), fractionDigits = static_cast<int>((seed >> 55) & 15);
    const std::string whole = std::to_string(seed % 1000000007u), fraction = std::to_string(seed % 998244353u);
    const std::string text = whole.substr(0, static_cast<size_t>(wholeDigits)) + "." +
                             fraction.substr(0, static_cast<size_t>(fractionDigits));
    // With both parts empty the text is a bare point, which the scanner refuses.
    if (text == ".") continue;
    ASSERT_TRUE(ScanDecimalText(text, number)) << text;
    double expected = 0;
    // std::from_chars gives the correctly rounded double, so the check needs exact equality and
    // allows no tolerance.
    std::from_chars(text.data(), text.data() + text.size(), expected);
    ASSERT_EQ(DecimalTextValue(number), expected) << text;
  }
}

TEST(Money, RejectsTextThatIsNoAmount) {
  // 92233720368547758.08 is one heller past the largest amount, so the parser must refuse it and
  // not wrap around.
  const char* cases[] = {"abc", "12a", "1.2.3", "-", ".", "- 5", "1 000", "1e3", "******", "--1",
                         "0x10", "92233720368547758.08", "99999999999999999999"};
  for (const char* text : cases) {
    EXPECT_FALSE(Money::TryParse(text).has_value()) << '"' << text << '"';
    EXPECT_THROW(Money::Parse(text), std::invalid_argument) << '"' << text << '"';
  }
}

TEST(Money, FormatsTwoDecimals) {
  const ParseCase cases[] = {{"0.00", 0},    {"0.05", 5},          {"-0.05", -5},
                             {"1.00", 100},  {"-1197.64", -119764}, {"1234567.89", 123456789}};
  for (const ParseCase& c : cases) EXPECT_EQ(Money::FromHellers(c.hellers).ToString(), c.text);
  // INT64_MIN has no positive counterpart, yet its full magnitude still has to be printed.
  EXPECT_EQ(Money::FromHellers(INT64_MIN).ToString(), "-92233720368547758.08");
  EXPECT_EQ(Money::FromHellers(1260).ToString(','), "12,60");
  // with a thousands separator, as offices write amounts
  const ParseCase grouped[] = {{"999,99", 99999},         {"1 000,00", 100000},      {"-12 217 499,70", -1221749970},
                               {"100 000,00", 10000000}, {"-0,50", -50}};
  for (const ParseCase& c : grouped) EXPECT_EQ(Money::FromHellers(c.hellers).ToString(',', ' '), c.text);
}

TEST(Money, RoundsDoublesHalfAwayFromZero) {
  struct Case {
    double value;
    int64_t hellers;
  };
  // The nearest doubles to 2.675 and 1.005 lie just below those values, yet 268 and 101 are
  // expected; 27.9 * 3 and 599.87 + 597.77 carry binary error that rounding to hellers has to
  // remove.
  const Case cases[] = {
      {0.996, 100},   {0.994, 99},     {0.995, 100},  {-0.995, -100}, {2.675, 268},
      {1.005, 101},   {-2.675, -268},  {0.0, 0},      {-0.004, 0},    {27.9 * 3, 8370},
      {599.87 + 597.77, 119764},       {0.125, 13},   {1e-20, 0},     {123456789.125, 12345678913},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Money::FromDouble(c.value).Hellers(), c.hellers) << c.value;
  }
  EXPECT_DOUBLE_EQ(Money::Parse("1197.64").ToDouble(), 1197.64);
  // 1e300 crowns is far outside the 64-bit heller range, so FromDouble throws and returns no
  // amount.
  EXPECT_THROW(Money::FromDouble(1e300), std::out_of_range);
}

}  // namespace
}  // namespace jidelna
