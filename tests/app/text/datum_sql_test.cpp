/*
 * These tests check that DatumSql writes a date as year-month-day with no leading zeros and drops
 * any time of day.
 */
#include "app/text/datum_sql.h"

#include <gtest/gtest.h>

namespace jidelna {
namespace {

TEST(DatumSql, YearMonthDayWithoutLeadingZeros) {
  struct Case {
    TDateTime date;
    const char* text;
  };
  const Case cases[] = {
      {EncodeDate(2013, 3, 5), "2013-3-5"},
      {EncodeDate(2012, 12, 31), "2012-12-31"},
      {EncodeDate(2013, 1, 1), "2013-1-1"},
      {EncodeDateTime(2013, 10, 20, 23, 59, 59), "2013-10-20"},  // the time of day is dropped
  };
  // Each case compares the whole string, so a padded month or day would fail.
  for (const Case& c : cases) EXPECT_EQ(DatumSql(c.date), c.text);
}

}  // namespace
}  // namespace jidelna
