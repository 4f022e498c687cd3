#pragma once
// The program's one date type. A TDateTime counts days since 30 December 1899 (day 0) with the time of day
// as the fraction, as the tables' date-times and the web server's null dates expect.
#include <cstdint>
#include <string>

namespace jidelna {

struct TDateTime {
  double value = 0.0;

  constexpr TDateTime() = default;
  constexpr explicit TDateTime(double v) : value(v) {}
  friend constexpr bool operator==(TDateTime a, TDateTime b) { return a.value == b.value; }
  friend constexpr auto operator<=>(TDateTime a, TDateTime b) { return a.value <=> b.value; }
};

struct DateParts {
  int year = 0;
  int month = 0;
  int day = 0;
};

bool IsLeapYear(int year);
int DaysInMonth(int year, int month);
bool IsValidDate(int year, int month, int day);

// Throws std::invalid_argument for a date that does not exist.
TDateTime EncodeDate(int year, int month, int day);
bool TryEncodeDate(int year, int month, int day, TDateTime& out);
TDateTime EncodeDateTime(int year, int month, int day, int hour, int minute, int second, int msec = 0);
DateParts DecodeDate(TDateTime dt);
void DecodeTime(TDateTime dt, int& hour, int& minute, int& second, int& msec);

// Whole days, time of day dropped.
TDateTime DateOf(TDateTime dt);
// 1 = Sunday .. 7 = Saturday.
int DayOfWeek(TDateTime dt);
// 1 = Monday .. 7 = Sunday.
int DayOfTheWeek(TDateTime dt);
TDateTime IncDay(TDateTime dt, int days);

// Day numbers of the table engine: 1 January 0001 is day 1.
int32_t DateToDayNumber(TDateTime dt);
TDateTime DayNumberToDate(int32_t dayNumber);
// The engine's date-time value (day number * 86400000 + milliseconds of the day) as a date and time; false
// for a value outside 1.1.0001 .. 31.12.9999, such as a damaged table holds, which is no date.
bool EngineDateTimeToDate(double ms, TDateTime& out);

// "dd.mm.yyyy"
std::string FormatDate(TDateTime dt);
// "dd.mm.yyyy"; false for anything else or a date that does not exist.
bool TryParseDate(const std::string& text, TDateTime& out);

}  // namespace jidelna
