/*
 * Formats a date as unpadded year-month-day text for SQL.
 */
#include "app/text/datum_sql.h"

namespace jidelna {

std::string DatumSql(TDateTime date) {
  DateParts p = DecodeDate(date);
  return std::to_string(p.year) + "-" + std::to_string(p.month) + "-" + std::to_string(p.day);
}

}  // namespace jidelna
