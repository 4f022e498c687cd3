/*
 * Checks the organisation number from the settings: empty means off, and 1 to 10 decimal digits
 * means valid. SchoolKey objects are built only through From, which requires Valid. That is why
 * every Digits() value is all digits.
 */
#include "app/web/web_school_key.h"

#include "app/settings/ini_file.h"
#include "platform/codec.h"
#include "platform/messages.h"

namespace jidelna {

namespace {
constexpr size_t kMaxKeyLength = 10;
}

SchoolKeyStatus SchoolKey::Check(std::string_view text) {
  if (text.empty()) return SchoolKeyStatus::Off;
  if (text.size() > kMaxKeyLength) return SchoolKeyStatus::Invalid;
  for (char c : text) {
    // Any non-digit, including a sign, space or letter, makes the key Invalid. For example, "12
    // 34" is refused.
    if (c < '0' || c > '9') return SchoolKeyStatus::Invalid;
  }
  return SchoolKeyStatus::Valid;
}

std::optional<SchoolKey> SchoolKey::From(std::string_view text) {
  if (Check(text) != SchoolKeyStatus::Valid) return std::nullopt;
  return SchoolKey(std::string(text));
}

std::string InvalidSchoolKeyMessage(std::string_view text) {
  return Utf8ToCp1250("Číslo organizace (IČO) v nastavení školy \"") + std::string(text) +
         Utf8ToCp1250("\" není platné: smí mít nejvýše 10 číslic a nic jiného.\n"
                      "Výměna dat s internetem je vypnuta.");
}

std::string ReadSchoolKeyText(const IniFile& ini) { return ini.ReadString("TFskola", "suiEdit9_Text", ""); }

std::optional<SchoolKey> SchoolKeyForWebExchange(const IniFile& ini) {
  std::string text = ReadSchoolKeyText(ini);
  // An Invalid key is shown to the user, but an empty key is not. Both give nullopt through From.
  if (SchoolKey::Check(text) == SchoolKeyStatus::Invalid) ShowError(InvalidSchoolKeyMessage(text), "Jidelna");
  return SchoolKey::From(text);
}

}  // namespace jidelna
