// The one reading of a typed date that every date field uses: two-digit years in the window 1930-2029,
// four-digit years 1900-2099, days the month has.
#include "platform/typed_date.h"

#include <gtest/gtest.h>

namespace jidelna {
namespace {

TEST(TypedDateTest, TwoDigitYearsFallInTheWindowAndYearsNotMeantAreRefused) {
  struct Case {
    const char* typed;
    TypedDate result;
    // The expected date defaults to zeros, so refused cases give only the text and the result.
    int year = 0, month = 0, day = 0;
  };
  // Trace of the window: "96" is 30 or more and reads as 1996, while "08" is under 30 and reads as
  // 2008. Three-digit, one-digit and zero-padded years are refused rather than read as dates.
  const Case cases[] = {
      {"19.7.96", TypedDate::kDate, 1996, 7, 19},
      {"2.9.08", TypedDate::kDate, 2008, 9, 2},
      {"1.1.30", TypedDate::kDate, 1930, 1, 1},
      {"31.12.29", TypedDate::kDate, 2029, 12, 31},
      {"29.2.00", TypedDate::kDate, 2000, 2, 29},
      {" 05.11.2012 ", TypedDate::kDate, 2012, 11, 5},
      {"1.1.1900", TypedDate::kDate, 1900, 1, 1},
      {"31.12.2099", TypedDate::kDate, 2099, 12, 31},
      {"31.2.2009", TypedDate::kNotADate},
      {"31.2.09", TypedDate::kNotADate},
      {"29.2.2013", TypedDate::kNotADate},
      {"0.1.2009", TypedDate::kNotADate},
      {"1.13.2009", TypedDate::kNotADate},
      {"5/11/2012", TypedDate::kNotADate},
      {"5.11.", TypedDate::kNotADate},
      {"5.11.2012.", TypedDate::kNotADate},
      {"+5.11.2012", TypedDate::kNotADate},
      {"123.1.2009", TypedDate::kNotADate},
      {"dnes", TypedDate::kNotADate},
      {"", TypedDate::kNotADate},
      {"19.7.0096", TypedDate::kYearRefused},
      {"19.7.196", TypedDate::kYearRefused},
      {"19.7.6", TypedDate::kYearRefused},
      {"1.1.1899", TypedDate::kYearRefused},
      {"1.1.2100", TypedDate::kYearRefused},
      {"1.1.123456789012345678", TypedDate::kYearRefused},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    // The date starts as -1, so a refused text must leave it exactly as it was.
    TDateTime date(-1);
    EXPECT_EQ(ReadTypedDate(c.typed, date), c.result);
    if (c.result == TypedDate::kDate)
      EXPECT_EQ(date, EncodeDate(c.year, c.month, c.day));
    else
      EXPECT_EQ(date, TDateTime(-1));
  }
}

}  // namespace
}  // namespace jidelna
