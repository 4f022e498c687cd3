/*
 * Keeps passwords out of the web error log and writes the log's blocks. Tokenize cuts a script
 * into words, quoted strings and punctuation. MaskPasswords uses those tokens to find the values
 * given to password columns, in "column = value" and in INSERT column lists, and replaces each
 * with '***'; it also collects the raw values. MaskServerMessage then removes those values from
 * the server's message, along with the statement the server quotes and values it quotes for
 * password columns. AppendWebErrorBlock masks both texts, script first, and appends them as one
 * block; HandleWebScriptError closes the connection, logs and warns the user.
 */
#include "app/web/web_error_log.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <stdexcept>
#include <string_view>
#include <vector>

#include "app/terminal/terminal_log.h"
#include "platform/codec.h"
#include "platform/messages.h"
#include "platform/text_files.h"

namespace jidelna {

namespace {

enum class TokenKind { Word, String, Punct };

// begin and end are byte offsets into the tokenized text, and name views that text, so tokens stay
// valid only while the text lives.
struct Token {
  TokenKind kind;
  size_t begin;
  size_t end;      // one past the token
  std::string_view name;  // a word without its backticks
};

// Bytes from 0x80 up count as word characters, so cp1250 letters in a name stay inside one word.
bool IsWordChar(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '$' ||
         c == '@' || static_cast<unsigned char>(c) >= 0x80;
}

bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\f' || c == '\v'; }

// Only ASCII letters compare without regard to case; bytes above 0x7F must match exactly.
bool SameWord(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    auto upper = [](char c) { return (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c; };
    if (upper(a[i]) != upper(b[i])) return false;
  }
  return true;
}

bool IsPasswordColumn(const Token& t) {
  if (t.kind != TokenKind::Word) return false;
  for (const char* column : webdb::kPasswordColumns) {
    if (SameWord(t.name, column)) return true;
  }
  return false;
}

bool IsPunct(const Token& t, std::string_view text, char c) {
  return t.kind == TokenKind::Punct && text[t.begin] == c;
}

// The tokens of a script, white space left out; quoting as SplitSqlScript reads it.
std::vector<Token> Tokenize(std::string_view text) {
  std::vector<Token> tokens;
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    size_t begin = i;
    if (IsBlank(c)) {
      ++i;
    } else if (c == '\'' || c == '"' || c == '`') {
      ++i;
      while (i < text.size() && text[i] != c) i += (text[i] == '\\' && c != '`') ? 2 : 1;
      i = std::min(i + 1, text.size());
      if (c == '`') {
        // The name leaves out both backticks; an unclosed "`ab" still gives "ab", and a lone "`"
        // gives an empty name.
        size_t inner = std::min(begin + 1, i);
        size_t innerEnd = (i > inner && text[i - 1] == '`') ? i - 1 : i;
        tokens.push_back({TokenKind::Word, begin, i, text.substr(inner, innerEnd - inner)});
      } else {
        tokens.push_back({TokenKind::String, begin, i, {}});
      }
    } else if (IsWordChar(c)) {
      while (i < text.size() && IsWordChar(text[i])) ++i;
      tokens.push_back({TokenKind::Word, begin, i, text.substr(begin, i - begin)});
    } else {
      ++i;
      tokens.push_back({TokenKind::Punct, begin, i, {}});
    }
  }
  return tokens;
}

bool IsValue(const Token& t) { return t.kind == TokenKind::String || t.kind == TokenKind::Word; }

// Marks the values of password columns in INSERT ... (columns) VALUES (...), (...).
void MarkInsertedPasswords(const std::vector<Token>& tokens, std::string_view text, std::vector<bool>& mark) {
  // A VALUES keyword counts only right after a ")", which is why the scan starts at the second
  // token.
  for (size_t v = 1; v < tokens.size(); ++v) {
    if (tokens[v].kind != TokenKind::Word ||
        !(SameWord(tokens[v].name, "VALUES") || SameWord(tokens[v].name, "VALUE")) ||
        !IsPunct(tokens[v - 1], text, ')')) {
      continue;
    }
    // The column list back to its "(".
    std::vector<size_t> passwordPositions;
    size_t position = 0;
    size_t j = v - 1;
    std::vector<bool> isPassword;
    bool list = false;
    // Walks back over words and commas to the "("; any other token gives up this VALUES. For
    // "(jmeno, heslo) VALUES" it collects heslo, then jmeno, so heslo gets position 2-1-0 = 1.
    while (j-- > 0) {
      const Token& t = tokens[j];
      if (IsPunct(t, text, '(')) {
        list = true;
        break;
      }
      if (IsPunct(t, text, ',')) continue;
      if (t.kind != TokenKind::Word) break;
      isPassword.push_back(IsPasswordColumn(t));
    }
    if (!list) continue;
    // Listed from the back: position 0 is the last column.
    for (size_t k = 0; k < isPassword.size(); ++k) {
      if (isPassword[k]) passwordPositions.push_back(isPassword.size() - 1 - k);
    }
    if (passwordPositions.empty()) continue;
    // The rows that follow.
    size_t depth = 0;
    position = 0;
    for (size_t k = v + 1; k < tokens.size(); ++k) {
      const Token& t = tokens[k];
      if (IsPunct(t, text, '(')) {
        if (depth++ == 0) position = 0;
        continue;
      }
      if (IsPunct(t, text, ')')) {
        if (depth == 0) break;
        --depth;
        continue;
      }
      if (depth == 0) {
        if (IsPunct(t, text, ',')) continue;
        break;  // the end of the rows
      }
      if (depth == 1 && IsPunct(t, text, ',')) {
        ++position;
        continue;
      }
      for (size_t p : passwordPositions) {
        if (p == position && IsValue(t)) mark[k] = true;
      }
    }
  }
}

}  // namespace

std::string MaskPasswords(const std::string& sql, std::vector<std::string>* masked) {
  std::vector<Token> tokens = Tokenize(sql);
  std::vector<bool> mark(tokens.size(), false);
  // Assignments and comparisons: HESLO = value.
  for (size_t j = 0; j + 2 < tokens.size(); ++j) {
    if (IsPasswordColumn(tokens[j]) && IsPunct(tokens[j + 1], sql, '=') && IsValue(tokens[j + 2])) {
      mark[j + 2] = true;
    }
  }
  MarkInsertedPasswords(tokens, sql, mark);

  std::string out;
  size_t copied = 0;
  // Text between marked tokens is copied verbatim. The list receives strings without their outer
  // quotes, with escapes as written, and words as they stand; empty values are left out. With
  // HESLO a password column, "SET HESLO='abc' WHERE id=1" becomes "SET HESLO='***' WHERE id=1" and
  // adds abc.
  for (size_t j = 0; j < tokens.size(); ++j) {
    if (!mark[j]) continue;
    const Token& t = tokens[j];
    out.append(sql, copied, t.begin - copied);
    out += "'***'";
    copied = t.end;
    if (masked) {
      std::string value = sql.substr(t.begin, t.end - t.begin);
      if (t.kind == TokenKind::String && value.size() >= 2) value = value.substr(1, value.size() - 2);
      if (!value.empty()) masked->push_back(value);
    }
  }
  out.append(sql, copied);
  return out;
}

namespace {

bool IsPasswordColumnName(std::string_view name) {
  for (const char* column : webdb::kPasswordColumns) {
    if (SameWord(name, column)) return true;
  }
  return false;
}

// The column named at `at` ("`db`.`table`.`COLUMN`", "'COLUMN'", "'table.COLUMN'"): its last part.
std::string_view NamedColumn(std::string_view message, size_t at) {
  const size_t end = std::min(message.find(' ', at), message.size());
  std::string_view name = message.substr(at, end - at);
  while (!name.empty() && (name.back() == '`' || name.back() == '\'' || name.back() == '"')) name.remove_suffix(1);
  const size_t dot = name.rfind('.');
  if (dot != std::string_view::npos) name.remove_prefix(dot + 1);
  while (!name.empty() && (name.front() == '`' || name.front() == '\'' || name.front() == '"')) name.remove_prefix(1);
  return name;
}

// Masks the value quoted before " for column X" or " for key X" when X is a password column. The server
// quotes such values in its own form (bytes as \xNN, cut short with "...") and does not double the quotes
// inside them, so the value runs from the quote after "value: " or "entry " to the quote before " for".
void MaskValuesQuotedForPasswordColumns(std::string& message) {
  for (const char* phrase : {"' for column ", "' for key "}) {
    for (size_t at = message.find(phrase); at != std::string::npos; at = message.find(phrase, at + 1)) {
      if (!IsPasswordColumnName(NamedColumn(message, at + std::strlen(phrase)))) continue;
      size_t start = std::string::npos;
      // The lead closest before the phrase wins; when neither lead is found, the value starts
      // after the message's first quote, provided that quote lies before the phrase.
      for (const char* lead : {"value: '", "entry '"}) {
        const size_t found = message.rfind(lead, at);
        if (found == std::string::npos) continue;
        const size_t begin = found + std::strlen(lead);
        if (begin <= at && (start == std::string::npos || begin > start)) start = begin;
      }
      if (start == std::string::npos) {
        const size_t quote = message.find('\'');
        if (quote >= at) continue;
        start = quote + 1;
      }
      message.replace(start, at - start, "***");
      // The search resumes after the inserted "***", because the replacement has shifted every
      // later offset.
      at = start + 3;
    }
  }
}

// Masks password values in the statement text the server quotes after "near '" up to "' at line N".
void MaskQuotedStatement(std::string& message) {
  const std::string_view lead = "near '";
  const size_t start = message.find(lead);
  const size_t end = message.rfind("' at line ");
  if (start == std::string::npos || end == std::string::npos || end < start + lead.size()) return;
  const size_t from = start + lead.size();
  message.replace(from, end - from, MaskPasswords(message.substr(from, end - from)));
}

}  // namespace

std::string MaskServerMessage(const std::string& message, const std::vector<std::string>& values) {
  std::string masked = message;
  for (const std::string& value : values) {
    // Each value is replaced wherever it appears, and the search resumes past the "***" just
    // written. The literal values go first, then the structural masks catch values the script did
    // not show.
    for (size_t at = masked.find(value); at != std::string::npos; at = masked.find(value, at + 3)) {
      masked.replace(at, value.size(), "***");
    }
  }
  MaskQuotedStatement(masked);
  MaskValuesQuotedForPasswordColumns(masked);
  return masked;
}

// Day and month have no leading zeros and the time is added only when it is not exactly midnight.
// Hours have no leading zero, minutes and seconds two digits, and milliseconds are dropped.
std::string FormatShortDateTime(TDateTime when) {
  DateParts d = DecodeDate(when);
  char buffer[64];
  int n = std::snprintf(buffer, sizeof buffer, "%d.%d.%d", d.day, d.month, d.year);
  int hour = 0, minute = 0, second = 0, msec = 0;
  DecodeTime(when, hour, minute, second, msec);
  if (hour != 0 || minute != 0 || second != 0) {
    std::snprintf(buffer + n, sizeof buffer - n, " %d:%02d:%02d", hour, minute, second);
  }
  return buffer;
}

void AppendWebErrorBlock(const std::filesystem::path& file, TDateTime when, const WebScriptFailure& failure) {
  std::vector<std::string> values;
  // The values collected here feed the message's masking, so the script must be masked before the
  // message.
  std::string script = MaskPasswords(failure.script, &values);
  const std::string message = MaskServerMessage(failure.message, values);

  // Lines end in CRLF: a dash rule, the stamp, the failing statement's index, the masked message,
  // "--", then the masked script.
  std::string block = std::string(37, '-') + "\r\n";
  block += "DL " + FormatLogStamp(when) + "\r\n";
  block += "radek " + std::to_string(failure.index) + "\r\n";
  block += "chyba " + message + "\r\n";
  block += "--\r\n";
  if (!script.empty()) {
    block += script;
    if (script.back() != '\n') block += "\r\n";
  }
  // A last line left without its line end gets one first.
  if (!AppendText(file, block)) throw std::runtime_error(Utf8ToCp1250("Nelze zapsat soubor ") + file.string());
}

void HandleWebScriptError(WebConnection& connection, const std::filesystem::path& logFile,
                                 TDateTime when, const WebScriptFailure& failure) {
  // Closing first makes the next statement connect afresh. A failed log write throws before the
  // warning is shown.
  connection.Close();
  AppendWebErrorBlock(logFile, when, failure);
  Messages().Show(kWebMessageCaption, Utf8ToCp1250("Nastala chyba SQL. Opakujte přenos."), MessageIcon::Warning);
}

}  // namespace jidelna
