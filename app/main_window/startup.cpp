#include "app/main_window/startup.h"

#include "app/settings/ini_file.h"
#include "app/settings/settings.h"
#include "app/settings/tables.h"
#include "platform/codec.h"

namespace jidelna {

namespace {

std::string Trimmed(const std::string& text) {
  size_t begin = text.find_first_not_of(" \t");
  if (begin == std::string::npos) return "";
  return text.substr(begin, text.find_last_not_of(" \t") - begin + 1);
}

}  // namespace

StartupSettings ReadStartupSettings(const IniFile& ini) {
  StartupSettings settings;
  settings.pocetJidel = settings::MealCountText(ini);
  settings.yearIndex = settings::SchoolYearIndexText(ini);
  settings.jidlaVikend = settings::WeekendMeals(ini);
  settings.sporoziroAccount = settings::SavingsBankAccount(ini);
  settings.terminalFolder = settings::TerminalFolder(ini);
  settings.organisationNumber = settings::OrganisationNumber(ini);
  return settings;
}

StartupState ApplyStartup(const StartupSettings& settings, MainMenuState& menu, std::optional<SchoolYear> current) {
  StartupState state;

  // A meal count or year index that is not a usable number would leave the program without a school
  // year or with a meal count the tables do not have: start on the defaults and say so.
  int32_t mealKinds = 0;
  if (ParseIniInteger(settings.pocetJidel, mealKinds) && mealKinds >= 1 && mealKinds <= kMaxMealKinds) {
    state.pocetJidel = static_cast<int16_t>(mealKinds);
  } else {
    state.pocetJidel = 1;
    state.warnings.push_back(Utf8ToCp1250(
        "Počet druhů jídel v nastavení (\"" + Cp1250ToUtf8(Trimmed(settings.pocetJidel)) +
        "\") není číslo od 1 do 5.\nProgram pracuje s jedním druhem jídla."));
  }

  // The index is kept as a 16-bit number: 65542 is index 6.
  int32_t stored = 0;
  const bool whole = ParseIniInteger(settings.yearIndex, stored);
  const int16_t yearIndex = static_cast<int16_t>(stored);
  if (whole && yearIndex >= 0 && yearIndex <= kLastYearIndex) {
    state.skolniRokOd = static_cast<int16_t>(kFirstSchoolYear + yearIndex);
    state.skolniRokDo = static_cast<int16_t>(kFirstSchoolYear + 1 + yearIndex);
    // The exchanges with the terminals and the web server are open only in the last school year.
    menu.terminalEnabled = yearIndex == kLastYearIndex;
    menu.internetEnabled = yearIndex == kLastYearIndex;
  } else if (current) {
    // A later start-up keeps the school year it runs in, and the exchange items with it.
    state.skolniRokOd = current->od;
    state.skolniRokDo = current->to;
    state.warnings.push_back(Utf8ToCp1250(
        "Školní rok v nastavení (\"" + Cp1250ToUtf8(Trimmed(settings.yearIndex)) + "\") není platný.\nProgram zůstává ve školním roce " +
        std::to_string(current->od) + "-" + std::to_string(current->to) + "."));
  } else {
    state.skolniRokOd = static_cast<int16_t>(kFirstSchoolYear + kDefaultYearIndex);
    state.skolniRokDo = static_cast<int16_t>(kFirstSchoolYear + 1 + kDefaultYearIndex);
    menu.terminalEnabled = false;
    menu.internetEnabled = false;
    state.warnings.push_back(Utf8ToCp1250(
        "Školní rok v nastavení (\"" + Cp1250ToUtf8(Trimmed(settings.yearIndex)) +
        "\") není platný.\nProgram začíná ve školním roce 2008-2009."));
  }

  state.jidlaVikend = settings.jidlaVikend;
  state.sporozirOn = !settings.sporoziroAccount.empty();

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
  state.cestaDat = DataDirectoryName(state.skolniRokOd);
  menu.sporoziroVisible = state.sporozirOn;
  return state;
}

}  // namespace jidelna
