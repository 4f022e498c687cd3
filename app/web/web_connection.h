#pragma once
// The one connection to the web site's database, over MariaDB Connector/C: texts travel in cp1250, the
// protocol is compressed, every statement commits by itself. It opens on first use and stays open until
// Close(); a statement that finds the server gone closes it, so the next use connects again.
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "app/web/web_settings.h"

typedef struct st_mysql MYSQL;

namespace jidelna {

// A statement or query the server refused; the server's message (cp1250), in the server's English: for the
// error log. The user is shown UserText().
class WebSqlError : public std::runtime_error {
 public:
  WebSqlError(const std::string& message, unsigned code) : std::runtime_error(message), code_(code) {}
  unsigned Code() const { return code_; }
  // The failure in Czech, with the server's error number (cp1250).
  std::string UserText() const;

 private:
  unsigned code_;
};

// The server could not be reached or refused the login; a Czech message for the user (cp1250), which
// names the reason by the connector's error number (the connector's own text is English).
class WebConnectError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Why a connection failed, in Czech, for the connector's error number: "Server neodpovídá (chyba 2002)."
std::string ConnectFailureReason(unsigned code);

// The rows of a query, read whole: values as the server's text, a null as nullopt.
struct WebRows {
  std::vector<std::string> fields;
  std::vector<std::vector<std::optional<std::string>>> rows;

  // Column names compare without regard to case, as the server's do; -1 when there is none.
  int FieldIndex(std::string_view name) const;
};

class WebConnection {
 public:
  explicit WebConnection(WebDbSettings settings = {});
  ~WebConnection();
  WebConnection(const WebConnection&) = delete;
  WebConnection& operator=(const WebConnection&) = delete;

  // Used from the next connect on.
  void SetSettings(WebDbSettings settings) { settings_ = std::move(settings); }
  // Reads the [WebDB] section of this settings file (the program's jidelna.ini) at every connect, so that
  // an edited file counts from the next connect on.
  void SetSettingsFile(std::string path) { settingsFile_ = std::move(path); }
  const WebDbSettings& Settings() const { return settings_; }

  bool Connected() const { return mysql_ != nullptr; }
  // Does nothing when connected; throws WebConnectError.
  void Connect();
  void Close();

  // One statement; a result it returns is dropped. Throws WebConnectError or WebSqlError.
  void Execute(const std::string& sql);
  WebRows Query(const std::string& sql);

  // Text escaped for this connection's character set (mysql_real_escape_string), without quotes; connects.
  std::string Escape(std::string_view text);
  // The same between single quotes: a text value of a statement.
  std::string Quote(std::string_view text) { return "'" + Escape(text) + "'"; }
  // Whether a backslash escapes inside quoted text on this connection (false when the server's sql_mode
  // has NO_BACKSLASH_ESCAPES, where Escape doubles quotes instead); connects.
  bool BackslashEscapes();

 private:
  // Throws WebSqlError for the last error, closing a connection the server has dropped.
  [[noreturn]] void Fail();
  void Send(const std::string& sql);

  WebDbSettings settings_;
  std::string settingsFile_;
  MYSQL* mysql_ = nullptr;
};

// The main window's connection, made on first use and reading the settings file at every connect.
WebConnection& SharedWebConnection(std::shared_ptr<WebConnection>& slot,
                                   const std::string& settingsFile = "jidelna.ini");

}  // namespace jidelna
