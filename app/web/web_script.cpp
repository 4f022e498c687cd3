#include "app/web/web_script.h"

#include <optional>
#include <sstream>

#include "platform/codec.h"
#include "platform/text_files.h"

namespace jidelna {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Cuts a script into statements as its text comes, piece by piece, by the rules of SplitSqlScript; each
// statement, trimmed, goes to `done` as soon as its ";" (or the end) is read. Execute feeds the lines of a
// script this way, so that a large script is never held a second time as text and as statements.
class StatementSplitter {
 public:
  explicit StatementSplitter(bool backslashEscapes) : backslashEscapes_(backslashEscapes) {}

  template <class Done>
  void Feed(std::string_view piece, Done&& done) {
    for (const char c : piece) {
      if (escaped_) {
        escaped_ = false;  // the escaped character, whatever it is
      } else if (quote_) {
        if (c == '\\' && quote_ != '`' && backslashEscapes_) escaped_ = true;
        else if (c == quote_) quote_ = 0;  // a doubled quote closes and opens again
      } else if (c == '\'' || c == '"' || c == '`') {
        quote_ = c;
      } else if (c == ';') {
        Emit(done);
        continue;
      }
      current_ += c;
    }
  }
  // The text after the last ";".
  template <class Done>
  void Finish(Done&& done) {
    Emit(done);
  }

 private:
  template <class Done>
  void Emit(Done&& done) {
    size_t first = 0;
    size_t last = current_.size();
    while (first < last && IsBlank(current_[first])) ++first;
    while (last > first && IsBlank(current_[last - 1])) --last;
    if (first < last) done(current_.substr(first, last - first));
    current_.clear();
  }

  bool backslashEscapes_;
  char quote_ = 0;
  bool escaped_ = false;
  std::string current_;
};

}  // namespace

std::vector<std::string> SplitSqlScript(std::string_view script, bool backslashEscapes) {
  std::vector<std::string> statements;
  StatementSplitter splitter(backslashEscapes);
  auto add = [&](std::string statement) { statements.push_back(std::move(statement)); };
  splitter.Feed(script, add);
  splitter.Finish(add);
  return statements;
}

void WebScript::LoadFromFile(const std::filesystem::path& file) {
  const std::optional<std::string> bytes = ReadFileBytes(file);
  if (!bytes) throw std::runtime_error(Utf8ToCp1250("Nelze číst soubor ") + file.string());
  lines_.clear();
  std::istringstream in(*bytes);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    lines_.push_back(line);
  }
}

std::string WebScript::Text() const {
  std::string text;
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (i > 0) text += "\r\n";
    text += lines_[i];
  }
  return text;
}

void WebScript::Execute() {
  connection_.Connect();
  StatementSplitter splitter(connection_.BackslashEscapes());
  int index = 0;
  auto run = [&](const std::string& statement) {
    try {
      connection_.Execute(statement);
    } catch (const WebSqlError& e) {
      if (onError_) onError_(WebScriptFailure{index, e.what(), Text()});
      throw WebScriptError(e, index);
    }
    ++index;
  };
  for (size_t i = 0; i < lines_.size(); ++i) {
    if (i > 0) splitter.Feed("\r\n", run);
    splitter.Feed(lines_[i], run);
  }
  splitter.Finish(run);
}

}  // namespace jidelna
