#pragma once
// An INI file with the rules of the Windows profile functions, so that files carried over from an
// existing installation read the same: section and key names compare without regard to ASCII case, the
// first of duplicate sections or keys counts, names and values are trimmed and a value in matching quotes
// loses them. Text is kept as the file's bytes (cp1250). Lines the program does not understand, unknown
// sections and keys and their order are kept as they are.
//
// Changes stay in memory until UpdateFile, which rewrites the file through a temporary file and a rename
// (written with CR LF) and only when something changed, so an untouched file keeps every byte.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "dbf/engine_types.h"

namespace jidelna {

// Raised when the settings file cannot be read or written; the message is Czech (cp1250).
class EIniFileError : public Exception {
 public:
  using Exception::Exception;
};

class IniFile {
 public:
  // Reads the file at `path` (a local path). A missing file is an empty one. A file that exists but cannot
  // be read gives the defaults, and UpdateFile refuses to write over it.
  explicit IniFile(std::string path);

  const std::string& FileName() const { return path_; }
  // False when the file exists but could not be read (no right to it, or a pipe or device under its name,
  // which is never waited on): its values are the defaults then.
  bool Readable() const { return readable_; }
  // The Czech note (cp1250) for an unreadable file, naming it.
  std::string UnreadableText() const;

  std::string ReadString(std::string_view section, std::string_view key, std::string_view def) const;
  // Decimal with an optional sign, or hexadecimal after "0x"; anything else, or a number beyond 32 bits,
  // gives `def`. Eight hexadecimal digits wrap to a negative number as a Windows colour does.
  int32_t ReadInteger(std::string_view section, std::string_view key, int32_t def) const;
  // "True"/"False" (any case) as the form storage writes them, or a number (not 0 = true); else `def`.
  bool ReadBool(std::string_view section, std::string_view key, bool def) const;

  bool SectionExists(std::string_view section) const;
  bool ValueExists(std::string_view section, std::string_view key) const;
  // The keys of the section in file order (the first of duplicates only).
  std::vector<std::string> ReadSection(std::string_view section) const;

  // Sets the value, adding the key at the end of its section and the section at the end of the file when
  // they are missing. A line break in the value becomes a blank: it would otherwise start a new key.
  void WriteString(std::string_view section, std::string_view key, std::string_view value);
  void WriteInteger(std::string_view section, std::string_view key, int32_t value);
  void DeleteKey(std::string_view section, std::string_view key);

  bool Modified() const { return modified_; }
  // Writes the changes; does nothing when there are none. Throws EIniFileError when the file cannot be
  // written (the old file then stays whole) or when it could not be read in the first place.
  void UpdateFile();

  // The file's text as UpdateFile would write it.
  std::string Text() const;

 private:
  enum class LineKind { Other, Section, Key };
  struct Line {
    std::string raw;   // the line as in the file, without its line break
    LineKind kind = LineKind::Other;
    std::string name;  // section or key name, trimmed
  };

  // Index of the section's header line, or -1.
  int FindSection(std::string_view section) const;
  // Index of the key's line within the section that starts at `header`, or -1.
  int FindKey(int header, std::string_view key) const;
  // One past the section's last line.
  int SectionEnd(int header) const;
  static Line ParseLine(std::string raw);

  std::string path_;
  std::vector<Line> lines_;
  bool readable_ = true;
  bool modified_ = false;
};

// Whole number text as the settings hold it: decimal with an optional sign, or hexadecimal after "0x";
// blanks around it are allowed. False for anything else or a number beyond 32 bits.
bool ParseIniInteger(std::string_view text, int32_t& value);

}  // namespace jidelna
