#pragma once
// Values written into the text of the web server's statements. Every text goes through the connection's
// escaping (mysql_real_escape_string in cp1250) between single quotes, so a quote, a backslash or a ";"
// inside it arrives unchanged and cannot change what the statement does.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/web/web_connection.h"
#include "app/web/web_school_key.h"
#include "dbf/datetime.h"
#include "dbf/money.h"

namespace jidelna {

class SqlValues {
 public:
  explicit SqlValues(WebConnection& connection) : connection_(connection) {}

  // 'text', escaped for the connection; connects when needed.
  std::string Text(std::string_view text) const { return connection_.Quote(text); }
  // The school key, quoted like any text.
  std::string Key(const SchoolKey& key) const { return Text(key.Digits()); }
  // Digits between single quotes, for a script written to a file without a connection (the school key, a
  // meal kind): digits need no escaping. Throws std::invalid_argument for anything but digits.
  static std::string QuotedDigits(std::string_view digits);
  // A date as DatumSql writes it, quoted: '2013-9-5'.
  static std::string Date(TDateTime date);
  // Bare digits.
  static std::string Number(int64_t number) { return std::to_string(number); }
  // An amount with a decimal point and two decimals: 1197.60.
  static std::string Amount(Money amount) { return amount.ToString('.'); }
  // A number as a field's text gives it, quoted, its decimal comma a point: '9', '2013', '420.5'. A blank
  // field is sent as '0', the value it stands for: the server's number columns refuse an empty text.
  std::string NumberText(std::string fieldText) const;

 private:
  WebConnection& connection_;
};

}  // namespace jidelna
