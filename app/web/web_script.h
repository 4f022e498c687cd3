#pragma once
// The script runner of the web exchange: a script of one or more statements, filled line by line, sent
// statement by statement over the web connection.
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/web/web_connection.h"

namespace jidelna {

// Splits a script at ";" outside quoted text. Quoted text is '...', "..." or `...`; inside '...' and
// "..." a backslash takes the next character with it (as mysql_real_escape_string writes a quote, a
// backslash or a line break) unless the server takes backslashes literally, and a doubled quote stays
// inside the text. Statements are trimmed of white space; empty ones are dropped.
std::vector<std::string> SplitSqlScript(std::string_view script, bool backslashEscapes = true);

// What the error handler learns of a failing statement.
struct WebScriptFailure {
  int index = 0;        // of the statement, from 0
  std::string message;  // the server's
  std::string script;   // the whole script that was running
};

// Raised by Execute after the error handler has run: the script stopped at that statement.
class WebScriptError : public WebSqlError {
 public:
  WebScriptError(const WebSqlError& error, int index) : WebSqlError(error), index_(index) {}
  int Index() const { return index_; }

 private:
  int index_;
};

class WebScript {
 public:
  using ErrorHandler = std::function<void(const WebScriptFailure&)>;

  explicit WebScript(WebConnection& connection) : connection_(connection) {}

  void SetOnError(ErrorHandler handler) { onError_ = std::move(handler); }

  void Clear() { lines_.clear(); }
  void Add(const std::string& line) { lines_.push_back(line); }
  void Add(std::string&& line) { lines_.push_back(std::move(line)); }
  // The lines of a cp1250 text file (CR LF or LF); throws std::runtime_error when it cannot be read.
  void LoadFromFile(const std::filesystem::path& file);
  const std::vector<std::string>& Lines() const { return lines_; }
  // The lines joined by CR LF.
  std::string Text() const;

  // Connects first (an unreachable server throws WebConnectError before anything is sent), then splits the
  // script by the connection's quoting rules and sends the statements in order, each as soon as it is cut. A failing statement calls the error handler and throws WebScriptError: the
  // statements before it stay executed, the rest is not sent.
  void Execute();

 private:
  WebConnection& connection_;
  std::vector<std::string> lines_;
  ErrorHandler onError_;
};

}  // namespace jidelna
