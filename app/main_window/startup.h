#pragma once
// Start-up decisions of the main window, kept free of widgets so that tests call them directly:
// the settings read at start-up go in as stored text, the shared state, the menu state and the
// status text come out.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace jidelna {

// The settings that start-up reads, as the texts stored in jidelna.ini (the readers' defaults applied).
struct StartupSettings {
  std::string pocetJidel = "1";          // [TFdenik] suiSpinEditPocetJidel_Value
  std::string yearIndex = "1";           // [TFrok] suiComboBox1_ItemIndex
  bool jidlaVikend = false;              // [TFdenik] suiCheckBoxVikennd_Checked
  std::string sporoziroAccount;          // [TFskola] suiEdit7_Text
  std::string terminalFolder;            // [Lusena] cesta
  std::string organisationNumber;        // [TFskola] suiEdit9_Text
};

// Visibility and enabled state of the menu items that start-up governs. It lives as long as the main
// window: start-up only ever hides the terminal and web items, so a later run never shows them again.
struct MainMenuState {
  bool terminalEnabled = true;       // Terminl1
  bool internetEnabled = true;       // Internet1
  bool hledatCipVisible = true;      // Hledatip1
  bool separatorN1Visible = true;    // N1
  bool terminalVisible = true;       // Terminl1
  bool internetVisible = true;       // Internet1
  bool jidelnicekVisible = true;     // Jidelnicek1
  bool separatorN7Visible = true;    // N7
  bool sporoziroVisible = true;      // Uhradasporoiro1
};

// The shared state that start-up sets on the main window.
struct StartupState {
  int16_t skolniRokOd = 0;
  int16_t skolniRokDo = 0;
  int16_t pocetJidel = 1;
  bool jidlaVikend = false;
  bool sporozirOn = false;
  std::string cestaDat;      // "data" + both years + "\" (cp1250, relative to the working directory)
  std::string statusText;    // status bar panel 0
  // Czech notes (cp1250) on settings that could not be used and were replaced by the defaults.
  std::vector<std::string> warnings;
};

// The school years offered: index 0 = 2007-2008 .. index 6 = 2013-2014; only the last one has the
// terminal and web exchanges.
inline constexpr int kFirstSchoolYear = 2007;
inline constexpr int kLastYearIndex = 6;
inline constexpr int kDefaultYearIndex = 1;
inline constexpr int kMaxMealKinds = 5;

// The school year the program runs in, once a start-up has set one.
struct SchoolYear {
  int16_t od = 0;
  int16_t to = 0;
};

// Start-up steps 2-12 over the given settings; updates the menu state in place. `current` is the school
// year of an earlier start-up of the run: a stored year index outside the list keeps it and the exchange
// items as they are; at the first start-up (none) such an index gives the default year.
StartupState ApplyStartup(const StartupSettings& settings, MainMenuState& menu,
                          std::optional<SchoolYear> current = std::nullopt);

class IniFile;
// Reads the start-up settings with their readers' defaults.
StartupSettings ReadStartupSettings(const IniFile& ini);

}  // namespace jidelna
