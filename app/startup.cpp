/*
 * Turns the text of the stored startup settings into the program's starting state. The meal count
 * and school-year index are parsed with fallbacks, and each fallback adds a cp1250 warning. From
 * them the code derives the school year, status text and data-directory name, and sets the menu's
 * enabled and visible flags. The parsers accept surrounding whitespace, an optional leading plus,
 * and booleans written as true/false in any case or as numbers.
 */
#include "app/startup.h"

#include <cctype>
#include <charconv>

#include "platform/codec.h"

namespace jidelna {

namespace {

std::string Trimmed(const std::string& text) {
  size_t begin = 0;
  size_t end = text.size();
  while (begin < end && std::isspace(static_cast<unsigned char>(text[begin]))) ++begin;
  while (end > begin && std::isspace(static_cast<unsigned char>(text[end - 1]))) --end;
  return text.substr(begin, end - begin);
}

bool EqualsNoCase(const std::string& a, const char* b) {
  std::string lower;
  for (char c : a) lower += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return lower == b;
}

}  // namespace

bool ParseStoredInteger(const std::string& text, long& value) {
  std::string t = Trimmed(text);
  // Only a plus is stripped here. A minus is left to from_chars, so "-3" parses as -3 while "+-3"
  // fails.
  if (!t.empty() && t[0] == '+') t.erase(0, 1);
  if (t.empty()) return false;
  long parsed = 0;
  auto [end, error] = std::from_chars(t.data(), t.data() + t.size(), parsed);
  // The whole trimmed text must be consumed, so "12a" fails because parsing stops at 'a'. An
  // out-of-range number also fails. On any failure value is left untouched.
  if (error != std::errc() || end != t.data() + t.size()) return false;
  value = parsed;
  return true;
}

bool ParseStoredBoolean(const std::string& text, bool defaultValue) {
  std::string t = Trimmed(text);
  if (EqualsNoCase(t, "true")) return true;
  if (EqualsNoCase(t, "false")) return false;
  long number = 0;
  // "2" gives true and "0" false; text such as "yes" or an empty string falls through to
  // defaultValue.
  if (ParseStoredInteger(t, number)) return number != 0;
  return defaultValue;
}

std::string DataDirectoryName(int skolniRokOd, int skolniRokDo) {
  return "data" + std::to_string(skolniRokOd) + std::to_string(skolniRokDo) + "\\";
}

StartupState ApplyStartup(const StartupSettings& settings, MainMenuState& menu) {
  StartupState state;

  // A meal count or year index that is not a usable number would leave the program without a school
  // year or with a meal count the tables do not have: start on the defaults and say so.
  long mealKinds = 0;
  // A count outside 1..kMaxMealKinds is treated like unparsable text: the state gets one meal kind
  // and a warning quoting the trimmed setting.
  if (ParseStoredInteger(settings.pocetJidel, mealKinds) && mealKinds >= 1 && mealKinds <= kMaxMealKinds) {
    state.pocetJidel = static_cast<int16_t>(mealKinds);
  } else {
    state.pocetJidel = 1;
    state.warnings.push_back(Utf8ToCp1250(
        "Počet druhů jídel v nastavení (\"" + Cp1250ToUtf8(Trimmed(settings.pocetJidel)) +
        "\") není číslo od 1 do 5.\nProgram pracuje s jedním druhem jídla."));
  }

  long yearIndex = 0;
  // A negative or too large index gets the same fallback as unparsable text, so the year derived
  // below always lies in the known range.
  if (!ParseStoredInteger(settings.yearIndex, yearIndex) || yearIndex < 0 || yearIndex > kLastYearIndex) {
    state.warnings.push_back(Utf8ToCp1250(
        "Školní rok v nastavení (\"" + Cp1250ToUtf8(Trimmed(settings.yearIndex)) +
        "\") není platný.\nProgram začíná ve školním roce 2008-2009."));
    yearIndex = kDefaultYearIndex;
  }
  // The index counts school years from kFirstSchoolYear: index i starts the year i years after it,
  // and the year ends one calendar year later.
  state.skolniRokOd = static_cast<int16_t>(kFirstSchoolYear + yearIndex);
  state.skolniRokDo = static_cast<int16_t>(kFirstSchoolYear + 1 + yearIndex);
  // The exchanges with the terminals and the web server are open only in the last school year.
  menu.terminalEnabled = yearIndex == kLastYearIndex;
  menu.internetEnabled = yearIndex == kLastYearIndex;

  // Anything other than true/false or a number leaves weekend meals off.
  state.jidlaVikend = ParseStoredBoolean(settings.jidlaVikend, false);
  // Any non-empty account text switches the savings feature on, even text of blanks only.
  state.sporozirOn = !settings.sporoziroAccount.empty();

  // These lines only hide menu items and never set them visible, so a configured folder leaves the
  // visibility as it was.
  if (settings.terminalFolder.empty()) {
    menu.hledatCipVisible = false;
    menu.separatorN1Visible = false;
    menu.terminalVisible = false;
  }
  if (settings.organisationNumber.empty()) {
    menu.internetVisible = false;
    menu.jidelnicekVisible = false;
    menu.separatorN7Visible = false;
  }

  state.statusText = Utf8ToCp1250("Školní rok ") + std::to_string(state.skolniRokOd) + "-" +
                     std::to_string(state.skolniRokDo);
  state.cestaDat = DataDirectoryName(state.skolniRokOd, state.skolniRokDo);
  menu.sporoziroVisible = state.sporozirOn;
  return state;
}

}  // namespace jidelna
