/*
 * Locates the settings file and gives one reader per setting. Each reader takes an already opened
 * IniFile and uses the key and default from the key table, so callers never repeat key names.
 * Readers only look values up; the two Store functions change the IniFile in memory only, and the
 * caller must call UpdateFile to keep the changes. Numbered keys, such as a meal kind's name or
 * colour, are built by filling a printf format from the key table with the number.
 */
#include "app/settings/settings.h"

#include <cstdio>

#include "app/main_window/startup.h"
#include "dbf/paths.h"

namespace jidelna {

std::string SettingsFilePath() { return LocalPath(std::string(".\\") + kSettingsFileName).string(); }

// Each call reads the file again and holds no lock on it. Two copies opened this way each rewrite
// the whole text on UpdateFile, so the later write replaces the earlier one's changes.
IniFile OpenSettings() { return IniFile(SettingsFilePath()); }

namespace settings {

namespace {

// snprintf truncates rather than overruns if a result ever exceeded 63 characters.
std::string Numbered(const char* format, int n) {
  char buf[64];
  std::snprintf(buf, sizeof buf, format, n);
  return buf;
}

}  // namespace

std::string Read(const IniFile& ini, SettingKey key, std::string_view def) {
  return ini.ReadString(key.section, key.key, def);
}

std::string PriceComponentCaption(const IniFile& ini, int component) {
  // Example: component 3 reads suiEdit3_Text in [TFdenik], with the default "cena 3".
  return ini.ReadString(kDenik, Numbered(kPriceCaptionKeyFormat, component),
                        Numbered(kPriceCaptionDefaultFormat, component));
}

bool WeekendMeals(const IniFile& ini) { return ini.ReadBool(kWeekendMeals.section, kWeekendMeals.key, false); }

std::string MealName(const IniFile& ini, int kind, MealNameUse use) {
  // All three uses read the same key; only the default's format differs by use.
  const char* format = "text%d";
  if (use == MealNameUse::OrderWindows) format = "J\xED" "dlo %d";
  if (use == MealNameUse::MenuWindow) format = "j\xED" "dlo %d";
  return ini.ReadString(kDenik, Numbered(kMealNameKeyFormat, kind), Numbered(format, kind));
}

std::string MealCountText(const IniFile& ini) { return Read(ini, kMealCount, kMealCountDefault); }

// A value that is not a number gives 1 here, while MealCountText returns the same text unchanged
// for start-up to convert.
int MealCount(const IniFile& ini) { return ini.ReadInteger(kMealCount.section, kMealCount.key, 1); }

int MealKindColour(const IniFile& ini, int kind) {
  // The default is negative because its high bit is set, which readers treat as a system colour.
  return ini.ReadInteger(kDenik, Numbered(kMealColourKeyFormat, kind), kSystemWindowColour);
}

int VatBasis(const IniFile& ini) { return ini.ReadInteger(kVatBasis.section, kVatBasis.key, kVatBasisDefault); }

std::string OtherPricesMealKind(const IniFile& ini) {
  return Read(ini, kOtherPricesMealKind, kOtherPricesMealKindDefault);
}

int AlternativesOffered(const IniFile& ini, int kind) {
  return ini.ReadInteger(kDenik, Numbered(kAlternativesKeyFormat, kind), kAlternativesDefault);
}

std::string SavingsBankAccount(const IniFile& ini) { return Read(ini, kSavingsBankAccount, ""); }

std::string OrganisationNumber(const IniFile& ini) { return Read(ini, kOrganisationNumber, ""); }

std::map<std::string, std::string> ReportValues(const IniFile& ini) {
  std::string town = Read(ini, kPostcode, "");
  const std::string name = Read(ini, kTown, "");
  // Postcode and town are joined by one blank only when both are set; either one alone stands
  // without it. Example: "11000" and "Praha" give "11000 Praha".
  if (!town.empty() && !name.empty()) town += ' ';
  town += name;
  return {{"SCHOOL", Read(ini, kSchoolName, "")},
          {"SCHOOLADDRESS", Read(ini, kSchoolAddress2, "")},
          {"SCHOOLTOWN", town},
          {"SCHOOLACCOUNT", Read(ini, kSchoolAccount, "")}};
}

std::string DueDay(const IniFile& ini) { return Read(ini, kDueDay, kDueDayDefault); }

std::string LastSavingsBankFile(const IniFile& ini) {
  return Read(ini, kLastSavingsBankFile, kLastSavingsBankFileDefault);
}

void StoreLastSavingsBankFile(IniFile& ini, int number) {
  // Written as plain decimal text, which LastSavingsBankFile returns as it stands.
  ini.WriteString(kLastSavingsBankFile.section, kLastSavingsBankFile.key, std::to_string(number));
}

std::string SavingsBankCustomer(const IniFile& ini) {
  return Read(ini, kSavingsBankCustomer, kSavingsBankCustomerDefault);
}

int BankFileMaxRows(const IniFile& ini) {
  return ini.ReadInteger(kBankFileMaxRows.section, kBankFileMaxRows.key, kBankFileMaxRowsDefault);
}

std::string PostalFileStem(const IniFile& ini) { return Read(ini, kPostalFileStem, kPostalFileStemDefault); }

bool SumAccounts(const IniFile& ini) { return ini.ReadBool(kSumAccounts.section, kSumAccounts.key, false); }

std::string SchoolYearIndexText(const IniFile& ini) {
  return Read(ini, kSchoolYearIndex, kSchoolYearIndexDefault);
}

int SchoolYearIndex(const IniFile& ini) { return ini.ReadInteger(kSchoolYearIndex.section, kSchoolYearIndex.key, 1); }

void StoreSchoolYear(IniFile& ini, int index) {
  ini.WriteString(kSchoolYearIndex.section, kSchoolYearIndex.key, std::to_string(index));
  // Both keys are written together, so the index and the year text agree; index is not
  // range-checked here.
  ini.WriteString(kSchoolYearText.section, kSchoolYearText.key,
                  std::to_string(kFirstSchoolYear + index) + "-" + std::to_string(kFirstSchoolYear + 1 + index));
}

std::string TerminalFolder(const IniFile& ini) { return Read(ini, kTerminalFolder, ""); }

UpdateServer ReadUpdateServer(const IniFile& ini) {
  UpdateServer server;
  server.host = Read(ini, kFtpHost, kFtpHostDefault);
  server.port = Read(ini, kFtpPort, kFtpPortDefault);
  server.user = Read(ini, kFtpUser, kFtpUserDefault);
  server.password = Read(ini, kFtpPassword, "");
  // Only the exact text "False" turns passive mode off. "false", "0" or an empty value leave it
  // on, unlike ReadBool.
  server.passive = Read(ini, kFtpPassive, kFtpPassiveDefault) != "False";
  return server;
}

}  // namespace settings
}  // namespace jidelna
