/*
 * Wraps a MySQL/MariaDB client connection for the web exchange. Connect opens the connection
 * lazily, and Send, Escape and BackslashEscapes each call it first, so a connection closed after a
 * lost link reopens on the next statement. A failed connect throws WebConnectError with a message
 * naming the server and the database. A failed statement throws WebSqlError with the server's
 * error code. Query copies the whole result into WebRows, keeping NULL apart from an empty string.
 */
#include "app/web/web_connection.h"

#include <errmsg.h>
#include <mysql.h>
#include <mysqld_error.h>

#include <memory>
#include <mutex>

#include "app/settings/ini_file.h"
#include "platform/codec.h"

namespace jidelna {

namespace {

constexpr unsigned kConnectTimeoutSeconds = 10;

// Only ASCII letters compare without regard to case; cp1250 letters with diacritics must match
// exactly.
bool SameName(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// The result is freed when the Result goes out of scope, including when Fail throws.
struct ResultDeleter {
  void operator()(MYSQL_RES* r) const { mysql_free_result(r); }
};
using Result = std::unique_ptr<MYSQL_RES, ResultDeleter>;

}  // namespace

// Codes not listed keep the generic refusal text, and the number is appended in every case, so an
// unknown code still shows it.
std::string ConnectFailureReason(unsigned code) {
  const char* reason = "Server spojení odmítl";
  switch (code) {
    case CR_CONNECTION_ERROR:
    case CR_CONN_HOST_ERROR:
      reason = "Server neodpovídá";
      break;
    case CR_UNKNOWN_HOST:
      reason = "Server nebyl nalezen";
      break;
    case ER_ACCESS_DENIED_ERROR:
    case ER_DBACCESS_DENIED_ERROR:
      reason = "Server odmítl přihlášení (uživatel nebo heslo)";
      break;
    case ER_BAD_DB_ERROR:
      reason = "Databáze na serveru neexistuje";
      break;
    case CR_SERVER_GONE_ERROR:
    case CR_SERVER_LOST:
      reason = "Spojení se serverem se přerušilo";
      break;
    default:
      break;
  }
  return Utf8ToCp1250(reason) + " (chyba " + std::to_string(code) + ").";
}

std::string WebSqlError::UserText() const {
  return Utf8ToCp1250("Server databáze internetu ohlásil chybu ") + std::to_string(code_) +
         Utf8ToCp1250(". Opakujte přenos.");
}

// Returns the first matching column, or -1 when no column has that name.
int WebRows::FieldIndex(std::string_view name) const {
  for (size_t i = 0; i < fields.size(); ++i) {
    if (SameName(fields[i], name)) return static_cast<int>(i);
  }
  return -1;
}

WebConnection::WebConnection(WebDbSettings settings) : settings_(std::move(settings)) {}

WebConnection::~WebConnection() { Close(); }

void WebConnection::Connect() {
  // An open connection is reused as it is, so changed settings apply only after a Close.
  if (mysql_) return;
  // With a settings file set, each real connect rereads it; otherwise the constructor's settings
  // are used.
  if (!settingsFile_.empty()) settings_ = ReadWebDbSettings(IniFile(settingsFile_));
  static std::once_flag libraryInit;
  // call_once initialises the client library once per process, even if several threads connect.
  std::call_once(libraryInit, [] { mysql_library_init(0, nullptr, nullptr); });

  MYSQL* m = mysql_init(nullptr);
  if (!m) throw WebConnectError(Utf8ToCp1250("Nedostatek paměti pro spojení s databází internetu."));
  // The cp1250 character set matches the program's strings, which are built with Utf8ToCp1250.
  mysql_options(m, MYSQL_SET_CHARSET_NAME, "cp1250");
  mysql_options(m, MYSQL_OPT_COMPRESS, nullptr);
  mysql_options(m, MYSQL_OPT_CONNECT_TIMEOUT, &kConnectTimeoutSeconds);
  // With autocommit on, each statement commits by itself. A failure in either call closes the
  // handle before the throw, so mysql_ stays null and the next call tries again.
  if (!mysql_real_connect(m, settings_.host.c_str(), settings_.user.c_str(), settings_.password.c_str(),
                          settings_.database.c_str(), settings_.port, nullptr, 0) ||
      mysql_autocommit(m, 1) != 0) {
    // The error code is read before mysql_close frees the handle.
    const unsigned code = mysql_errno(m);
    mysql_close(m);
    // An empty host is shown as localhost, and the port is added only when it is not 0.
    std::string where = settings_.host.empty() ? std::string("localhost") : settings_.host;
    if (settings_.port != 0) where += ":" + std::to_string(settings_.port);
    throw WebConnectError(
        Utf8ToCp1250("Nelze se spojit s databází internetu (server ") + where + Utf8ToCp1250(", databáze ") +
        settings_.database + Utf8ToCp1250(").\nZkontrolujte připojení k internetu a sekci [") + kWebDbSection +
        Utf8ToCp1250("] v souboru jidelna.ini.\nNic nebylo přeneseno.\n\n") + ConnectFailureReason(code));
  }
  mysql_ = m;
}

void WebConnection::Close() {
  if (mysql_) {
    mysql_close(mysql_);
    mysql_ = nullptr;
  }
}

// Must be called with an open connection; it always throws.
void WebConnection::Fail() {
  unsigned code = mysql_errno(mysql_);
  std::string message = mysql_error(mysql_);
  // A dropped connection (an idle timeout on the server) would fail every later statement too.
  if (code == CR_SERVER_GONE_ERROR || code == CR_SERVER_LOST) Close();
  throw WebSqlError(message, code);
}

void WebConnection::Send(const std::string& sql) {
  Connect();
  // Passing the size lets text with embedded zero bytes go through whole.
  if (mysql_real_query(mysql_, sql.data(), sql.size()) != 0) Fail();
}

void WebConnection::Execute(const std::string& sql) {
  Send(sql);
  // mysql_store_result returns null both for a statement with no result set and for an error; a
  // nonzero field count separates the error case. The result is read and freed before the next
  // query.
  Result result(mysql_store_result(mysql_));
  if (!result && mysql_field_count(mysql_) != 0) Fail();
}

WebRows WebConnection::Query(const std::string& sql) {
  Send(sql);
  Result result(mysql_store_result(mysql_));
  WebRows rows;
  // A null result with zero fields means the statement returns no rows, so rows stays empty.
  if (!result) {
    if (mysql_field_count(mysql_) != 0) Fail();
    return rows;
  }
  unsigned count = mysql_num_fields(result.get());
  MYSQL_FIELD* fields = mysql_fetch_fields(result.get());
  for (unsigned i = 0; i < count; ++i) rows.fields.emplace_back(fields[i].name, fields[i].name_length);
  while (MYSQL_ROW row = mysql_fetch_row(result.get())) {
    unsigned long* lengths = mysql_fetch_lengths(result.get());
    auto& values = rows.rows.emplace_back();
    values.reserve(count);
    for (unsigned i = 0; i < count; ++i) {
      // A null column pointer is SQL NULL and becomes nullopt; the lengths keep values that
      // contain zero bytes intact.
      if (row[i]) {
        values.emplace_back(std::string(row[i], lengths[i]));
      } else {
        values.emplace_back(std::nullopt);
      }
    }
  }
  return rows;
}

std::string WebConnection::Escape(std::string_view text) {
  Connect();
  // The library needs room for 2n+1 bytes, since each byte may become two plus a terminator.
  std::string out(text.size() * 2 + 1, '\0');
  // Escaping depends on the connection's character set, which is why Escape connects first.
  unsigned long n = mysql_real_escape_string(mysql_, out.data(), text.data(), text.size());
  out.resize(n);
  return out;
}

// The first call creates the connection and records its settings file for a later lazy Connect.
// Later calls return the same connection and ignore settingsFile.
WebConnection& SharedWebConnection(std::shared_ptr<WebConnection>& slot, const std::string& settingsFile) {
  if (!slot) {
    slot = std::make_shared<WebConnection>();
    slot->SetSettingsFile(settingsFile);
  }
  return *slot;
}

bool WebConnection::BackslashEscapes() {
  Connect();
  unsigned status = 0;
  mariadb_get_infov(mysql_, MARIADB_CONNECTION_SERVER_STATUS, &status);
  // True when backslash acts as an escape character, that is, when the server's
  // NO_BACKSLASH_ESCAPES mode is off.
  return (status & SERVER_STATUS_NO_BACKSLASH_ESCAPES) == 0;
}

}  // namespace jidelna
