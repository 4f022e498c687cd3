/*
 * Converts between calendar dates, TDateTime values (day 0 is 30.12.1899) and the engine's day
 * numbers (1.1.0001 is day 1). Both conversions go through a day count since 1.1.1970 in the
 * proleptic Gregorian calendar: DaysFromCivil and CivilFromDays are each other's inverse, and
 * kUnixDayOfZero or kDayNumberOfZero shifts that count to the other epochs. The rest builds on
 * these: time fractions, weekdays, engine date-times and "dd.mm.yyyy" text.
 */
#include "dbf/datetime.h"

#include <cmath>
#include <cstdio>
#include <stdexcept>

namespace jidelna {
namespace {

// Days from 1 January 0001 (day 1) to 30 December 1899.
constexpr int32_t kDayNumberOfZero = 693594;

// January and February count as months 13 and 14 of the year before, so the leap day falls at the
// end of the counted year.
constexpr int64_t DaysFromCivil(int y, int m, int d) {  // days since 1970-01-01, proleptic Gregorian
  y -= m <= 2;
  // Floor division by 400, so a negative year still falls in the era below it.
  const int64_t era = (y >= 0 ? y : y - 399) / 400;
  const int64_t yoe = y - era * 400;
  // Day of the year counted from 1 March: 1 March gives (0 + 2) / 5 + 0 = 0, and 1 January gives
  // (153 * 10 + 2) / 5 = 306.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  // 146097 is the number of days in 400 Gregorian years; the final offset makes 1.1.1970 come out
  // as 0.
  return era * 146097 + doe - 719468;
}

DateParts CivilFromDays(int64_t z) {
  z += 719468;
  const int64_t era = (z >= 0 ? z : z - 146096) / 146097;
  const int64_t doe = z - era * 146097;
  // The divisions take back the leap days within the era, so the last day of a 400-year cycle
  // stays in year 399.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int d = static_cast<int>(doy - (153 * mp + 2) / 5 + 1);
  // mp counts months from March: values 0..9 are March to December, and 10 and 11 are January and
  // February of the following year.
  const int m = static_cast<int>(mp < 10 ? mp + 3 : mp - 9);
  const int y = static_cast<int>(yoe + era * 400 + (m <= 2));
  return {y, m, d};
}

// TDateTime = days since 1970 minus this constant, so 1.1.1970 becomes 0 - DaysFromCivil(1899, 12,
// 30) = 25569.
constexpr int64_t kUnixDayOfZero = DaysFromCivil(1899, 12, 30);  // a constant, so globals built from dates see it

// Rounds down, so 0.75 (day 0 at 18:00) counts as day 0.
int64_t WholeDays(TDateTime dt) { return static_cast<int64_t>(std::floor(dt.value)); }

}  // namespace

bool IsLeapYear(int year) { return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0; }

// A month outside 1..12 gives 0, so IsValidDate then refuses every day of it.
int DaysInMonth(int year, int month) {
  static const int days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  if (month < 1 || month > 12) return 0;
  return month == 2 && IsLeapYear(year) ? 29 : days[month - 1];
}

// Years 1..9999 only, the range that the engine's day numbers and the four-digit text forms cover.
bool IsValidDate(int year, int month, int day) {
  return year >= 1 && year <= 9999 && month >= 1 && month <= 12 && day >= 1 && day <= DaysInMonth(year, month);
}

bool TryEncodeDate(int year, int month, int day, TDateTime& out) {
  if (!IsValidDate(year, month, day)) return false;
  // 31.12.1899 gives DaysFromCivil of that day minus kUnixDayOfZero, which is 1.
  out = TDateTime(static_cast<double>(DaysFromCivil(year, month, day) - kUnixDayOfZero));
  return true;
}

TDateTime EncodeDate(int year, int month, int day) {
  TDateTime dt;
  if (!TryEncodeDate(year, month, day, dt)) throw std::invalid_argument("invalid date");
  return dt;
}

TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec) {
  TDateTime dt = EncodeDate(year, month, day);
  // The time as a fraction of 86400000 ms; 12:00:00 gives 0.5.
  const double fraction = (((hour * 60.0 + minute) * 60.0 + second) * 1000.0 + msec) / 86400000.0;
  // On a negative day the fraction is subtracted. Its size stays the time of day, which DecodeTime
  // reads back through fabs.
  return TDateTime(dt.value >= 0 ? dt.value + fraction : dt.value - fraction);
}

DateParts DecodeDate(TDateTime dt) { return CivilFromDays(WholeDays(dt) + kUnixDayOfZero); }

void DecodeTime(TDateTime dt, int& hour, int& minute, int& second, int& msec) {
  const double fraction = std::fabs(dt.value - std::trunc(dt.value));
  int64_t ms = std::llround(fraction * 86400000.0);
  // Rounding can reach a whole day, for example 23:59:59.9996; such a value is kept on the same
  // day as 23:59:59.999.
  if (ms >= 86400000) ms = 86399999;
  hour = static_cast<int>(ms / 3600000);
  minute = static_cast<int>(ms / 60000 % 60);
  second = static_cast<int>(ms / 1000 % 60);
  msec = static_cast<int>(ms % 1000);
}

TDateTime DateOf(TDateTime dt) { return TDateTime(std::trunc(dt.value)); }

int DayOfWeek(TDateTime dt) {
  // 30 December 1899 was a Saturday.
  const int64_t days = WholeDays(dt);
  // Day 0 (a Saturday) gives (6 % 7 + 7) % 7 + 1 = 7, and day 1 gives 1 (Sunday). Adding 7 before
  // the second modulo keeps days before 1899 in 0..6.
  return static_cast<int>(((days + 6) % 7 + 7) % 7) + 1;
}

int DayOfTheWeek(TDateTime dt) {
  const int sundayFirst = DayOfWeek(dt);
  // Sunday moves from 1 to 7 and every other day down one, so Monday is 1.
  return sundayFirst == 1 ? 7 : sundayFirst - 1;
}

TDateTime IncDay(TDateTime dt, int days) { return TDateTime(dt.value + days); }

// TDateTime 0 (30.12.1899) becomes engine day number 693594.
int32_t DateToDayNumber(TDateTime dt) { return static_cast<int32_t>(WholeDays(dt) + kDayNumberOfZero); }

TDateTime DayNumberToDate(int32_t dayNumber) {
  // Widened to 64 bits before subtracting, then made a double.
  return TDateTime(static_cast<double>(static_cast<int64_t>(dayNumber) - kDayNumberOfZero));
}

bool EngineDateTimeToDate(double ms, TDateTime& out) {
  constexpr double kMsPerDay = 86400000.0;
  constexpr double kLastDayNumber = 3652059;  // 31 December 9999
  const double days = std::floor(ms / kMsPerDay);
  // Written negated, so the comparison is also false for a NaN and refuses it.
  if (!(days >= 1 && days <= kLastDayNumber)) return false;  // not a NaN either
  // The milliseconds left after the whole days, as a fraction: 693594 * 86400000 + 43200000 gives
  // day 693594 with 0.5, i.e. TDateTime 0.5.
  const double fraction = (ms - days * kMsPerDay) / kMsPerDay;
  out = TDateTime(DayNumberToDate(static_cast<int32_t>(days)).value + fraction);
  return true;
}

std::string FormatDate(TDateTime dt) {
  const DateParts p = DecodeDate(dt);
  char text[16];
  std::snprintf(text, sizeof text, "%02d.%02d.%04d", p.day, p.month, p.year);
  return text;
}

bool TryParseDate(const std::string& text, TDateTime& out) {
  int d = 0, m = 0, y = 0;
  char tail = 0;
  // The %c after the year makes any trailing character count as a fourth conversion, so the text
  // is refused. "5.3.2024" is accepted, with single digits.
  if (std::sscanf(text.c_str(), "%d.%d.%d%c", &d, &m, &y, &tail) != 3) return false;
  return TryEncodeDate(y, m, d, out);
}

}  // namespace jidelna
