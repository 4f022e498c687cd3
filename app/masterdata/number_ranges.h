#pragma once
// The numbers of the master-data windows that billing counts with, and what each can hold. Each check
// gives the Czech refusal naming the field by its caption (cp1250), or empty when the value fits.
#include <string>

namespace jidelna {

// Serving days of a month (field caption "M9".."M8"): none up to the days the month has in that year.
std::string ServingDaysProblem(int month, int year, long long days);
// "Den zúčtování": a day of a month, 1-31.
std::string DueDayProblem(int day);
// "Max. řádků v souboru": at least one row in a payment file.
std::string BatchSizeProblem(int rows);

}  // namespace jidelna
