/*
 * Range checks for the master-data windows: each returns an empty string when the value fits, and
 * otherwise the cp1250 refusal text naming the field.
 */
#include "app/masterdata/number_ranges.h"

#include "dbf/datetime.h"
#include "platform/codec.h"

namespace jidelna {

std::string ServingDaysProblem(int month, int year, long long days) {
  // The upper bound comes from the calendar year passed in, so February's limit follows that year.
  const int most = DaysInMonth(year, month);
  if (days >= 0 && days <= most) return {};
  return "M" + std::to_string(month) + Utf8ToCp1250(": počet dnů výdeje musí být číslo od 0 do ") +
         std::to_string(most) + ".";
}

std::string DueDayProblem(int day) {
  if (day >= 1 && day <= 31) return {};
  return Utf8ToCp1250("Den zúčtování musí být číslo od 1 do 31.");
}

std::string BatchSizeProblem(int rows) {
  if (rows >= 1) return {};
  return Utf8ToCp1250("Max. řádků v souboru musí být alespoň 1.");
}

}  // namespace jidelna
