#pragma once
// The school's organisation number as the key of its rows on the web server. It is checked once, here,
// before it reaches a statement or the name of the download's scratch table.
#include <optional>
#include <string>
#include <string_view>

namespace jidelna {

class IniFile;

enum class SchoolKeyStatus {
  Off,      // empty: every web function is off
  Valid,    // 1 to 10 digits
  Invalid,  // anything else: the web exchange stays off, with InvalidSchoolKeyMessage()
};

class SchoolKey {
 public:
  static SchoolKeyStatus Check(std::string_view text);
  // The key when Check(text) is Valid.
  static std::optional<SchoolKey> From(std::string_view text);

  const std::string& Digits() const { return digits_; }
  // The download's scratch table on the server, "tmp" followed by the key.
  std::string ScratchTable() const { return "tmp" + digits_; }

 private:
  explicit SchoolKey(std::string digits) : digits_(std::move(digits)) {}
  std::string digits_;
};

// For the user (cp1250), when the key in the settings is neither empty nor valid.
std::string InvalidSchoolKeyMessage(std::string_view text);

// The key's text as the settings hold it, [TFskola] suiEdit9_Text (empty by default).
std::string ReadSchoolKeyText(const IniFile& ini);

// The key for a web operation that starts: nullopt when the web exchange is off. A key that is neither
// empty nor valid is also reported to the user (InvalidSchoolKeyMessage, stop icon).
std::optional<SchoolKey> SchoolKeyForWebExchange(const IniFile& ini);

}  // namespace jidelna
