/*
 * Turns server date text into TDateTime and runs WebQuery. Open joins the added lines with CR LF,
 * sends them once through the connection and keeps every returned row. Next then moves an index
 * over those rows. Each getter finds the column by name in the current row and converts its text.
 * Close clears the rows and the index, so every Open starts again from row 0.
 */
#include "app/web/web_query.h"

#include <charconv>
#include <stdexcept>

#include "platform/codec.h"

namespace jidelna {

namespace {

// The null value Value hands out by reference when there is no current row. A static object is
// needed because a reference to a local would dangle.
const std::optional<std::string> kNull;

// Reads `count` digits at text[pos]; false when they are not all digits.
bool ReadNumber(const std::string& text, size_t pos, size_t count, int& out) {
  // The bounds are checked before from_chars is called. The end check rejects a partial read: for
  // "20a3" parsing stops at 'a', so the read fails.
  if (pos + count > text.size()) return false;
  auto [end, ec] = std::from_chars(text.data() + pos, text.data() + pos + count, out);
  return ec == std::errc() && end == text.data() + pos + count;
}

}  // namespace

TDateTime ParseServerDateTime(const std::string& text) {
  int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
  // For "2013-09-05 07:30:00.25" the year is read at 0, the month at 5 and the day at 8. The time
  // is read at 11, 14 and 17, and position 19 must be '.' or the end.
  bool ok = text.size() >= 10 && text[4] == '-' && text[7] == '-' && ReadNumber(text, 0, 4, y) &&
            ReadNumber(text, 5, 2, mo) && ReadNumber(text, 8, 2, d);
  if (ok && text.size() > 10) {
    // The time may carry fractions of a second, which the program does not use.
    ok = text.size() >= 19 && text[10] == ' ' && text[13] == ':' && text[16] == ':' &&
         ReadNumber(text, 11, 2, h) && ReadNumber(text, 14, 2, mi) && ReadNumber(text, 17, 2, s) &&
         (text.size() == 19 || text[19] == '.');
  }
  if (!ok) throw std::invalid_argument("not a server date: " + text);
  // The zero date "0000-00-00" becomes 0 before TryEncodeDate, which refuses month 0.
  if (y == 0 && mo == 0 && d == 0) return TDateTime(0);
  TDateTime date;
  // Only the date is checked by TryEncodeDate, so the time ranges are checked here. A date without
  // time leaves them at 0.
  if (!TryEncodeDate(y, mo, d, date) || h > 23 || mi > 59 || s > 59) {
    throw std::invalid_argument("not a server date: " + text);
  }
  return EncodeDateTime(y, mo, d, h, mi, s);
}

void WebQuery::Close() {
  active_ = false;
  rows_ = {};
  row_ = 0;
}

std::string WebQuery::Sql() const {
  std::string sql;
  for (const auto& line : lines_) {
    if (!sql.empty()) sql += "\r\n";
    sql += line;
  }
  return sql;
}

void WebQuery::Open() {
  // Closing first means that if Query throws, the query is left inactive with no old rows.
  Close();
  rows_ = connection_.Query(Sql());
  active_ = true;
}

void WebQuery::Next() {
  if (!Eof()) ++row_;
}

const std::optional<std::string>& WebQuery::Value(const std::string& field) const {
  // An inactive query throws for every name, even before Eof is looked at.
  int index = active_ ? rows_.FieldIndex(field) : -1;
  if (index < 0) throw std::runtime_error(Utf8ToCp1250("Dotaz nemá sloupec ") + field);
  if (Eof()) return kNull;
  return rows_.rows[row_][index];
}

bool WebQuery::IsNull(const std::string& field) const { return !Value(field).has_value(); }

std::string WebQuery::GetAsString(const std::string& field) const { return Value(field).value_or(""); }

int64_t WebQuery::GetAsInteger(const std::string& field) const {
  const auto& value = Value(field);
  // A null or empty value reads as 0. Text such as "12x" or "1.5" throws instead of being cut
  // short.
  if (!value || value->empty()) return 0;
  int64_t n = 0;
  auto [end, ec] = std::from_chars(value->data(), value->data() + value->size(), n);
  if (ec != std::errc() || end != value->data() + value->size()) {
    throw std::runtime_error(Utf8ToCp1250("Sloupec ") + field + Utf8ToCp1250(" nemá celé číslo: ") + *value);
  }
  return n;
}

TDateTime WebQuery::GetAsDateTime(const std::string& field) const {
  const auto& value = Value(field);
  if (!value || value->empty()) return TDateTime(0);
  return ParseServerDateTime(*value);
}

}  // namespace jidelna
