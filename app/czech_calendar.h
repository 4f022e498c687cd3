#pragma once
// Czech names of the calendar, as the menu and the web site show them.
#include <string>

#include "dbf/datetime.h"

namespace jidelna {

// "pondělí" .. "neděle" (cp1250).
std::string CzechWeekdayName(TDateTime day);

}  // namespace jidelna
