/*
 * Gives the Czech weekday name of a date in cp1250; the table needs DayOfTheWeek to count Monday
 * as 1.
 */
#include "app/text/czech_calendar.h"

#include "platform/codec.h"

namespace jidelna {

std::string CzechWeekdayName(TDateTime day) {
  static const char* const kNames[7] = {"pondělí", "úterý", "středa", "čtvrtek", "pátek", "sobota", "neděle"};
  return Utf8ToCp1250(kNames[DayOfTheWeek(day) - 1]);
}

}  // namespace jidelna
