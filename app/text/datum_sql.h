#pragma once
// Dates in the text that the web server's SQL statements take.
#include <string>

#include "dbf/datetime.h"

namespace jidelna {

// Year, month and day without leading zeros, joined by "-": 5 March 2013 gives "2013-3-5".
std::string DatumSql(TDateTime date);

}  // namespace jidelna
