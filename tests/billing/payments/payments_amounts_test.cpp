// Amounts and dates as the payment windows read and show them.
#include <gtest/gtest.h>

#include <optional>

#include "billing/payments/payments.h"
#include "platform/codec.h"
#include "platform/typed_date.h"

namespace jidelna {
namespace {

// Each typed text is read as a whole number of hellers or refused as a whole. A refusal shows as
// an empty optional, and the hellers are compared only when both sides hold a value.
TEST(PaymentsAmounts, TypedAmountsAreReadExactlyInHellers) {
  struct Case {
    const char* typed;
    std::optional<int64_t> hellers;
  };
  // The rows cover several rules. Comma and dot both act as the decimal mark. Surrounding spaces
  // and group spaces are allowed, including the no-break space (byte A0). An empty text reads as
  // zero. 999999999,99 is still accepted, while 1000000000 is refused.
  const Case cases[] = {
      {"1250,5", 125050},
      {"1250.50", 125050},
      {"0,29", 29},
      {"0.07", 7},
      {"  12 ", 1200},
      {"1 234,56", 123456},
      {"1\xA0" "234,56", 123456},  // as shown, with a no-break space
      {"-10,01", -1001},
      {"", 0},
      {"999999999,99", 99999999999},
      {"12,345", std::nullopt},  // no heller is rounded away
      {"abc", std::nullopt},
      {"12a", std::nullopt},
      {"1,2,3", std::nullopt},
      {"1e3", std::nullopt},
      {"--1", std::nullopt},
      {",", std::nullopt},
      {"-", std::nullopt},
      {"1000000000", std::nullopt},  // does not fit N 12.2
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    const std::optional<Money> amount = ParseTypedAmount(c.typed);
    ASSERT_EQ(amount.has_value(), c.hellers.has_value());
    if (amount) {
      EXPECT_EQ(amount->Hellers(), *c.hellers);
    }
  }
}

// The shown form has a comma, two decimals and thousands grouped by a no-break space, so
// -123456789 hellers shows as "-1 234 567,89". Reading each shown text back must give the same
// hellers.
TEST(PaymentsAmounts, ShownAmountsGroupThousandsAndReadBack) {
  struct Case {
    int64_t hellers;
    const char* shown;
  };
  for (const Case& c : {Case{0, "0,00"}, Case{5, "0,05"}, Case{99999, "999,99"}, Case{123456, "1\xA0" "234,56"},
                        Case{-123456789, "-1\xA0" "234\xA0" "567,89"}, Case{100000000, "1\xA0" "000\xA0" "000,00"}}) {
    SCOPED_TRACE(c.shown);
    EXPECT_EQ(FormatAmount(Money::FromHellers(c.hellers)), c.shown);
    EXPECT_EQ(ParseTypedAmount(c.shown), Money::FromHellers(c.hellers));
  }
}

// ParseTypedDate reports whether the text was accepted and fills date. A blank text is accepted
// and clears the date.
TEST(PaymentsAmounts, TypedDates) {
  std::optional<TDateTime> date;
  EXPECT_TRUE(ParseTypedDate("05.11.2012", date));
  EXPECT_EQ(date, EncodeDate(2012, 11, 5));
  EXPECT_TRUE(ParseTypedDate("  ", date));
  EXPECT_FALSE(date.has_value());
  for (const char* bad : {"32.10.2012", "29.02.2013", "5/11/2012", "dnes"}) EXPECT_FALSE(ParseTypedDate(bad, date)) << bad;
  // Read as every date field reads a date: a two-digit year in 1930-2029, a year not meant refused as such.
  EXPECT_TRUE(ParseTypedDate("19.7.96", date));
  EXPECT_EQ(date, EncodeDate(1996, 7, 19));
  EXPECT_TRUE(ParseTypedDate("2.9.08", date));
  EXPECT_EQ(date, EncodeDate(2008, 9, 2));
  // A day past the month's end is refused even when written in the accepted short form.
  EXPECT_FALSE(ParseTypedDate("31.2.2009", date));
  // Worded as in every other date field.
  EXPECT_EQ(BadDateText("31.2.2009"), NotADateText("Dne", "31.2.2009"));
  // A four-digit year written with leading zeros is refused. Its message is the year wording
  // followed by TypedYearRule, not the plain not-a-date text.
  EXPECT_FALSE(ParseTypedDate("19.7.0096", date));
  EXPECT_EQ(BadDateText("19.7.0096"), Utf8ToCp1250("Dne: v datu „19.7.0096“ je rok, který program nepřijme.\n") +
                                           TypedYearRule());
}

// DecodeSymbol reads the nine characters by position: two year, two month, three class-code and
// two pupil characters. "1210*0105" is decoded with vars "*01", while a month of "xx", 00 or 13, a
// seven-character symbol and a non-digit pupil character are refused.
TEST(PaymentsAmounts, VariableSymbolsAreReadByPosition) {
  struct Case {
    const char* symbol;
    std::optional<SymbolParts> parts;
  };
  const Case cases[] = {
      {"121010105", SymbolParts{10, "101", "05"}},
      {"130120212", SymbolParts{1, "202", "12"}},
      {"1210*0105", SymbolParts{10, "*01", "05"}},
      {"12xx10105", std::nullopt},
      {"121310105", std::nullopt},  // no month 13
      {"120010105", std::nullopt},
      {"1210101", std::nullopt},    // no number within the class
      {"12101010x", std::nullopt},
      {"12", std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.symbol);
    const std::optional<SymbolParts> parts = DecodeSymbol(c.symbol);
    ASSERT_EQ(parts.has_value(), c.parts.has_value());
    if (!parts) continue;
    EXPECT_EQ(parts->month, c.parts->month);
    EXPECT_EQ(parts->vars, c.parts->vars);
    EXPECT_EQ(parts->cisloZaka, c.parts->cisloZaka);
  }
}

}  // namespace
}  // namespace jidelna
