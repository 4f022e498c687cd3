#pragma once
// A read-only query on the web connection, filled line by line and read by field name. With no current
// row (an empty result, or past the last row) every field reads as null: a date-time as 0 (30 December
// 1899), earlier than any real time, a text as "", a number as 0.
#include <cstdint>
#include <string>
#include <vector>

#include "app/web/web_connection.h"
#include "dbf/datetime.h"

namespace jidelna {

class WebQuery {
 public:
  explicit WebQuery(WebConnection& connection) : connection_(connection) {}

  void Close();
  void Clear() { lines_.clear(); }
  void Add(const std::string& line) { lines_.push_back(line); }
  std::string Sql() const;

  // Runs the statement (connecting when needed) and stands on the first row. Throws WebConnectError or
  // WebSqlError and stays closed.
  void Open();
  bool Active() const { return active_; }
  bool Eof() const { return row_ >= rows_.rows.size(); }
  void Next();
  size_t RecordCount() const { return rows_.rows.size(); }

  // Fields of the current row by name, in any case; a name the result lacks throws std::runtime_error.
  bool IsNull(const std::string& field) const;
  std::string GetAsString(const std::string& field) const;
  int64_t GetAsInteger(const std::string& field) const;
  TDateTime GetAsDateTime(const std::string& field) const;

 private:
  const std::optional<std::string>& Value(const std::string& field) const;

  WebConnection& connection_;
  std::vector<std::string> lines_;
  WebRows rows_;
  size_t row_ = 0;
  bool active_ = false;
};

// The server's text of a DATE or DATETIME ("2013-09-05", "2013-09-05 07:30:00"); the zero date is 0.
// Throws std::invalid_argument for other text.
TDateTime ParseServerDateTime(const std::string& text);

}  // namespace jidelna
