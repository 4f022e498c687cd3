/*
 * Wraps DatumSql's text of a date in single quotes, giving an SQL date literal.
 */
#include "app/exchange/web_sql_values.h"

#include "app/datum_sql.h"

namespace jidelna {

std::string SqlValues::Date(TDateTime date) { return "'" + DatumSql(date) + "'"; }

}  // namespace jidelna
