#include "app/web/web_script.h"

#include <fstream>
#include <sstream>

#include "platform/codec.h"

namespace jidelna {

namespace {

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

void AddTrimmed(std::vector<std::string>& out, std::string_view text) {
  size_t first = 0;
  size_t last = text.size();
  while (first < last && IsBlank(text[first])) ++first;
  while (last > first && IsBlank(text[last - 1])) --last;
  if (first < last) out.emplace_back(text.substr(first, last - first));
}

}  // namespace

std::vector<std::string> SplitSqlScript(std::string_view script, bool backslashEscapes) {
  std::vector<std::string> statements;
  size_t start = 0;
  char quote = 0;
  for (size_t i = 0; i < script.size(); ++i) {
    char c = script[i];
    if (quote) {
      if (c == '\\' && quote != '`' && backslashEscapes) {
        ++i;  // the escaped character, whatever it is
      } else if (c == quote) {
        quote = 0;  // a doubled quote closes and opens again
      }
    } else if (c == '\'' || c == '"' || c == '`') {
      quote = c;
    } else if (c == ';') {
      AddTrimmed(statements, script.substr(start, i - start));
      start = i + 1;
    }
  }
  if (start < script.size()) AddTrimmed(statements, script.substr(start));
  return statements;
}

void WebScript::LoadFromFile(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error(Utf8ToCp1250("Nelze číst soubor ") + file.string());
  lines_.clear();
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
  std::string text = Text();
  connection_.Connect();
  std::vector<std::string> statements = SplitSqlScript(text, connection_.BackslashEscapes());
  for (size_t i = 0; i < statements.size(); ++i) {
    try {
      connection_.Execute(statements[i]);
    } catch (const WebSqlError& e) {
      int index = static_cast<int>(i);
      if (onError_) onError_(WebScriptFailure{index, e.what(), text});
      throw WebScriptError(e, index);
    }
  }
}

}  // namespace jidelna
