/*
 * Builds SQL literals. Texts go through the connection's Quote, while digit-only and date values
 * are quoted by hand.
 */
#include "app/web/web_sql_values.h"

#include <stdexcept>

#include "app/text/datum_sql.h"
#include "dbf/text.h"

namespace jidelna {

std::string SqlValues::QuotedDigits(std::string_view digits) {
  // An empty string is refused as well.
  if (digits.empty() || digits.find_first_not_of("0123456789") != std::string_view::npos)
    throw std::invalid_argument("not digits: " + std::string(digits));
  return "'" + std::string(digits) + "'";
}

std::string SqlValues::Date(TDateTime date) { return "'" + DatumSql(date) + "'"; }

std::string SqlValues::NumberText(std::string fieldText) const {
  fieldText = Trim(fieldText);
  // For example, " 420,5 " becomes "420.5" and is then quoted by Text.
  if (fieldText.empty()) fieldText = "0";
  for (char& c : fieldText)
    if (c == ',') c = '.';
  return Text(fieldText);
}

}  // namespace jidelna
