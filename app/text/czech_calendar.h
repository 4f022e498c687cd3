#pragma once
// The calendar as the windows show it: Czech day names and the colours of weekends and holidays.
#include <string>

#include "dbf/datetime.h"

namespace jidelna {

// "pondělí" .. "neděle" (cp1250).
std::string CzechWeekdayName(TDateTime day);

// The colours that mark weekends and holidays in the day grids and the menu, as Windows numbers them
// (0x00BBGGRR).
inline constexpr int kWeekendColour = 255;      // red
inline constexpr int kHolidayColour = 9042049;  // pale green

}  // namespace jidelna
