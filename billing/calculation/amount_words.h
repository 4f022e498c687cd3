#pragma once
// An amount written out in Czech words for the reports and the postal slips.
#include <string>

#include "dbf/money.h"

namespace jidelna {

// The whole crowns in words, joined without spaces (cp1250): 12345.60 gives
// "dvanácttisíctřistačtyřicetpět"; the hellers never reach the words. A negative amount starts with
// "minus". Amounts of a million crowns and more go on in the same style with "milion".
std::string CastkaSlovy(Money amount);
// The amount is first rounded to whole hellers: 0.996 gives "jeden", 0.994 "nula".
std::string CastkaSlovy(double amount);

}  // namespace jidelna
