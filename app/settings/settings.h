#pragma once
// The program's settings: jidelna.ini in the working directory, opened afresh for each use, and typed
// readers of its keys with each reader's default (the key table is app/settings/settings_keys.h).
//
//   IniFile ini = OpenSettings();
//   if (settings::TerminalFolder(ini).empty()) ...
//   settings::StoreSchoolYear(ini, 6);
//   ini.UpdateFile();
#include <map>
#include <string>
#include <string_view>

#include "app/settings/ini_file.h"
#include "app/settings/settings_keys.h"

namespace jidelna {

inline constexpr const char* kSettingsFileName = "jidelna.ini";

// Local path of ".\jidelna.ini"; a file carried over as "JIDELNA.INI" is found as well.
std::string SettingsFilePath();
IniFile OpenSettings();

namespace settings {

std::string Read(const IniFile& ini, SettingKey key, std::string_view def);

// [TFdenik]
// Caption of price component 1..7 (the diner's CENA1..CENA7).
std::string PriceComponentCaption(const IniFile& ini, int component);
bool WeekendMeals(const IniFile& ini);
// Where a meal name is shown decides its default when the key is missing.
enum class MealNameUse {
  WebUpload,     // "text<n>"
  OrderWindows,  // per-diner grid, class cancellations and overview: "Jídlo <n>"
  MenuWindow,    // the meal menu: "jídlo <n>"
};
std::string MealName(const IniFile& ini, int kind, MealNameUse use);
// Start-up converts the text itself; the web upload reads the integer (default 1).
std::string MealCountText(const IniFile& ini);
int MealCount(const IniFile& ini);
// Colour number of meal kind 1..6 (a negative number is a system colour); default the window colour.
int MealKindColour(const IniFile& ini, int kind);
int VatBasis(const IniFile& ini);
std::string OtherPricesMealKind(const IniFile& ini);
int AlternativesOffered(const IniFile& ini, int kind);

// [TFskola]
std::string SavingsBankAccount(const IniFile& ini);  // empty: savings-bank payments not used
std::string OrganisationNumber(const IniFile& ini);  // empty: every web function is off
std::string DueDay(const IniFile& ini);
std::string LastSavingsBankFile(const IniFile& ini);
void StoreLastSavingsBankFile(IniFile& ini, int number);
std::string SavingsBankCustomer(const IniFile& ini);
int BankFileMaxRows(const IniFile& ini);
std::string PostalFileStem(const IniFile& ini);
bool SumAccounts(const IniFile& ini);
// The school's name, street, postcode with town and bank account as report templates show them
// ({#SCHOOL}, {#SCHOOLADDRESS}, {#SCHOOLTOWN}, {#SCHOOLACCOUNT}); empty where not set.
std::map<std::string, std::string> ReportValues(const IniFile& ini);

// [TFrok]
std::string SchoolYearIndexText(const IniFile& ini);
int SchoolYearIndex(const IniFile& ini);
// Index 0..6 and the years "2007-2008" .. "2013-2014" it stands for.
void StoreSchoolYear(IniFile& ini, int index);

// [Lusena]
std::string TerminalFolder(const IniFile& ini);  // empty: no terminals

// [LogON]
struct UpdateServer {
  std::string host;
  std::string port;
  std::string user;
  std::string password;
  bool passive = true;
};
UpdateServer ReadUpdateServer(const IniFile& ini);

}  // namespace settings
}  // namespace jidelna
