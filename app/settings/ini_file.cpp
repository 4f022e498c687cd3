/*
 * Holds a settings file as a vector of parsed lines, each keeping its raw text plus a kind and a
 * trimmed name, so that reads search it and writes edit it in place without reformatting the rest.
 * The constructor loads and splits the bytes. FindSection, SectionEnd and FindKey turn a name into
 * a line index, and every reader and writer starts from that index. Writers set modified_, which
 * UpdateFile checks before rewriting. A file that exists but fails to load sets readable_ false
 * and leaves lines_ empty, so reads fall back to their defaults.
 */
#include "app/settings/ini_file.h"

#include <cstdint>

#include "dbf/file_io.h"
#include "dbf/paths.h"

namespace jidelna {

namespace {

// Only space and tab count as blanks; a CR is removed only at a line's end by the constructor.
bool IsBlank(char c) { return c == ' ' || c == '\t'; }

std::string_view Trim(std::string_view text) {
  while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && IsBlank(text.back())) text.remove_suffix(1);
  return text;
}

bool SameName(std::string_view a, std::string_view b) { return SameTextAscii(std::string(a), std::string(b)); }

// The value part of a key line, trimmed, as it stands in the file.
std::string_view RawValue(const std::string& line) {
  // Called only for Key lines, and ParseLine makes a line a Key only when it contains '=', so eq
  // is never npos here.
  size_t eq = line.find('=');
  return Trim(std::string_view(line).substr(eq + 1));
}

std::string_view Unquoted(std::string_view value) {
  // Example: "abc" and 'x' lose their quotes, "abc' keeps them, and a lone quote character stays
  // because the size must be at least 2.
  if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
    value = value.substr(1, value.size() - 2);
  }
  return value;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// "Nelze zapsat soubor nastavení "
const char kCannotWrite[] = "Nelze zapsat soubor nastaven\xED ";
// "Soubor nastavení ... nelze přečíst, změny se neuloží."
const char kCannotRead[] = "Soubor nastaven\xED ";
const char kCannotReadTail[] = " nelze p\xF8" "e\xE8\xEDst, zm\xECny se neulo\x9E\xED.";

}  // namespace

bool ParseIniInteger(std::string_view text, int32_t& value) {
  text = Trim(text);
  // Needs at least one digit after "0x"; a bare "0x" falls through to the decimal branch and fails
  // on 'x'. At most 8 digits fit in uint32_t, and the cast turns 0xFFFFFFFF into -1.
  if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
    if (text.size() > 10) return false;
    uint32_t hex = 0;
    for (char c : text.substr(2)) {
      int d = HexDigit(c);
      if (d < 0) return false;
      hex = hex * 16 + static_cast<uint32_t>(d);
    }
    value = static_cast<int32_t>(hex);
    return true;
  }
  bool negative = false;
  if (!text.empty() && (text[0] == '-' || text[0] == '+')) {
    negative = text[0] == '-';
    text.remove_prefix(1);
  }
  // Ten digits bound the magnitude to 9999999999, which fits int64_t, so the accumulation cannot
  // overflow and the range is checked after the sign. Example: -2147483648 passes, 2147483648
  // fails.
  if (text.empty() || text.size() > 10) return false;
  int64_t magnitude = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    magnitude = magnitude * 10 + (c - '0');
  }
  int64_t signedValue = negative ? -magnitude : magnitude;
  if (signedValue < INT32_MIN || signedValue > INT32_MAX) return false;
  value = static_cast<int32_t>(signedValue);
  return true;
}

IniFile::IniFile(std::string path) : path_(std::move(path)) {
  FileSystem& fs = CurrentFileSystem();
  // A missing file leaves lines_ empty and readable_ true, so it reads as empty and UpdateFile may
  // create it.
  if (!fs.Exists(path_)) return;
  FileOpenStatus status;
  std::unique_ptr<File> file = fs.Open(path_, FileAccess::Read, FileLock::None, status);
  // A failed open gives size -1, and a short read also sets -1 below; both cases mark the file
  // unreadable.
  int64_t size = file ? file->Size() : -1;
  std::string text;
  if (size >= 0) {
    text.resize(static_cast<size_t>(size));
    if (file->Read(text.data(), size) != size) size = -1;
  }
  if (size < 0) {
    readable_ = false;
    return;
  }
  size_t start = 0;
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    // Drops one CR before the LF, so CR LF and LF files parse alike. A last line without an LF is
    // taken whole, and a trailing LF adds no empty line.
    size_t lineEnd = end > start && text[end - 1] == '\r' ? end - 1 : end;
    lines_.push_back(ParseLine(text.substr(start, lineEnd - start)));
    start = end + 1;
  }
}

IniFile::Line IniFile::ParseLine(std::string raw) {
  Line line;
  std::string_view t = Trim(raw);
  // A '[' without a ']' stays Other, so it is kept but opens no section; text after the ']' is
  // ignored.
  if (!t.empty() && t.front() == '[') {
    size_t close = t.find(']');
    if (close != std::string_view::npos) {
      line.kind = LineKind::Section;
      line.name = Trim(t.substr(1, close - 1));
    }
  } else if (!t.empty() && t.front() != ';') {
    size_t eq = t.find('=');
    if (eq != std::string_view::npos && !Trim(t.substr(0, eq)).empty()) {
      line.kind = LineKind::Key;
      line.name = Trim(t.substr(0, eq));
    }
  }
  // raw is kept untrimmed so that Text reproduces an untouched line byte for byte.
  line.raw = std::move(raw);
  return line;
}

int IniFile::FindSection(std::string_view section) const {
  for (size_t i = 0; i < lines_.size(); ++i) {
    // The first match wins, so a later duplicate section is never read or written.
    if (lines_[i].kind == LineKind::Section && SameName(lines_[i].name, section)) return static_cast<int>(i);
  }
  return -1;
}

int IniFile::SectionEnd(int header) const {
  size_t i = static_cast<size_t>(header) + 1;
  while (i < lines_.size() && lines_[i].kind != LineKind::Section) ++i;
  return static_cast<int>(i);
}

int IniFile::FindKey(int header, std::string_view key) const {
  int end = SectionEnd(header);
  for (int i = header + 1; i < end; ++i) {
    if (lines_[i].kind == LineKind::Key && SameName(lines_[i].name, key)) return i;
  }
  return -1;
}

std::string IniFile::ReadString(std::string_view section, std::string_view key, std::string_view def) const {
  int header = FindSection(section);
  int line = header < 0 ? -1 : FindKey(header, key);
  // def is used only when the key is absent; a key that is present with an empty value gives an
  // empty string.
  if (line < 0) return std::string(def);
  return std::string(Unquoted(RawValue(lines_[line].raw)));
}

int32_t IniFile::ReadInteger(std::string_view section, std::string_view key, int32_t def) const {
  int32_t value;
  // An empty text fails ParseIniInteger, so a missing key yields def.
  return ParseIniInteger(ReadString(section, key, ""), value) ? value : def;
}

bool IniFile::ReadBool(std::string_view section, std::string_view key, bool def) const {
  std::string text = ReadString(section, key, "");
  // Example: "true" gives true, "0" gives false, and "yes" gives def.
  if (SameTextAscii(text, "True")) return true;
  if (SameTextAscii(text, "False")) return false;
  int32_t value;
  return ParseIniInteger(text, value) ? value != 0 : def;
}

bool IniFile::SectionExists(std::string_view section) const { return FindSection(section) >= 0; }

bool IniFile::ValueExists(std::string_view section, std::string_view key) const {
  int header = FindSection(section);
  return header >= 0 && FindKey(header, key) >= 0;
}

std::vector<std::string> IniFile::ReadSection(std::string_view section) const {
  std::vector<std::string> keys;
  int header = FindSection(section);
  if (header < 0) return keys;
  int end = SectionEnd(header);
  for (int i = header + 1; i < end; ++i) {
    // The FindKey(...) == i check keeps each name only at its first occurrence, matching the
    // reading rule for duplicates.
    if (lines_[i].kind == LineKind::Key && FindKey(header, lines_[i].name) == i) keys.push_back(lines_[i].name);
  }
  return keys;
}

void IniFile::WriteString(std::string_view section, std::string_view key, std::string_view value) {
  std::string clean(value);
  for (char& c : clean) {
    if (c == '\r' || c == '\n') c = ' ';
  }
  int header = FindSection(section);
  // A new section goes at the end of the file with no blank line before it.
  if (header < 0) {
    lines_.push_back(ParseLine("[" + std::string(section) + "]"));
    lines_.push_back(ParseLine(std::string(key) + "=" + clean));
    modified_ = true;
    return;
  }
  int line = FindKey(header, key);
  if (line >= 0) {
    // Compares with the stored raw value, quotes included. Writing the same text leaves modified_
    // false and the file untouched, while a quoted value rewritten with its bare text differs and
    // loses its quotes.
    if (RawValue(lines_[line].raw) == clean) return;
    // The line is rebuilt from the trimmed name, so the key keeps its spelling from the file but
    // loses any spacing around '='.
    lines_[line] = ParseLine(lines_[line].name + "=" + clean);
    modified_ = true;
    return;
  }
  // After the section's last line that is not blank, so the blank line before the next section stays.
  int at = SectionEnd(header);
  while (at > header + 1 && Trim(lines_[at - 1].raw).empty()) --at;
  lines_.insert(lines_.begin() + at, ParseLine(std::string(key) + "=" + clean));
  modified_ = true;
}

void IniFile::WriteInteger(std::string_view section, std::string_view key, int32_t value) {
  WriteString(section, key, std::to_string(value));
}

void IniFile::DeleteKey(std::string_view section, std::string_view key) {
  int header = FindSection(section);
  int line = header < 0 ? -1 : FindKey(header, key);
  if (line < 0) return;
  // Only the first of duplicate keys is removed, so a later one with the same name becomes the
  // visible value.
  lines_.erase(lines_.begin() + line);
  modified_ = true;
}

std::string IniFile::Text() const {
  std::string text;
  for (const Line& line : lines_) {
    text += line.raw;
    // Every line gets CR LF, the last included, so a file without a final line break gains one
    // when rewritten.
    text += "\r\n";
  }
  return text;
}

std::string IniFile::UnreadableText() const {
  // "Soubor nastavení ... nelze přečíst (není to obyčejný soubor, nebo k němu nemáte práva). Program
  // pracuje s výchozím nastavením a jeho změny neuloží."
  return kCannotRead + path_ +
         " nelze p\xF8" "e\xE8\xEDst (nen\xED to oby\xE8" "ejn\xFD soubor, nebo k n\xECmu nem\xE1te pr\xE1" "va). "
         "Program pracuje s v\xFD" "choz\xEDm nastaven\xEDm a jeho zm\xECny neulo\x9E\xED.";
}

void IniFile::UpdateFile() {
  // Checked before readable_, so an unreadable file that nothing wrote to raises no error.
  if (!modified_) return;
  // With readable_ false, lines_ holds only this run's writes, and writing them would replace the
  // unread contents.
  if (!readable_) throw EIniFileError(kCannotRead + path_ + kCannotReadTail);
  const std::string text = Text();
  // The settings hold the FTP, web-database and new-diner passwords: a new file is no other account's, an
  // existing one keeps the mode, owner and symbolic link the office gave it.
  bool ok = RewriteFile(path_, [&](File& out) {
    return out.Write(text.data(), static_cast<int64_t>(text.size())) == static_cast<int64_t>(text.size());
  });
  // modified_ stays true on failure, so a later UpdateFile tries again.
  if (!ok) throw EIniFileError(kCannotWrite + path_ + ".");
  modified_ = false;
}

}  // namespace jidelna
