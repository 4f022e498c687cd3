/*
 * Turns school-year indexes and "YYYY-YYYY" texts into each other, maps a year text to its data
 * directory and checks that directory on disk. It also saves the chosen year's index to the
 * settings file.
 */
#include "app/school_year/school_year.h"

#include <filesystem>

#include "app/settings/settings.h"
#include "app/main_window/startup.h"
#include "app/settings/tables.h"
#include "dbf/paths.h"

namespace jidelna {

std::string SchoolYearText(int index) { return SchoolYearTextOf(kFirstSchoolYear + index); }

std::string SchoolYearTextOf(int firstYear) {
  return std::to_string(firstYear) + "-" + std::to_string(firstYear + 1);
}

std::optional<int> ParseSchoolYear(const std::string& text) {
  // For example, "2012-2013" passes the shape and digit checks and yields 2012, while "2012-2014"
  // fails at the consecutive-year check.
  if (text.size() != 9 || text[4] != '-') return std::nullopt;
  int first = 0, second = 0;
  for (int i = 0; i < 4; ++i) {
    if (text[i] < '0' || text[i] > '9' || text[5 + i] < '0' || text[5 + i] > '9') return std::nullopt;
    first = first * 10 + (text[i] - '0');
    second = second * 10 + (text[5 + i] - '0');
  }
  if (second != first + 1) return std::nullopt;
  return first;
}

std::string SchoolYearDirectory(const std::string& yearText) {
  std::optional<int> first = ParseSchoolYear(yearText);
  return first ? DataDirectoryName(*first) : std::string();
}

bool SchoolYearDirectoryExists(const std::string& yearText) {
  const std::string directory = SchoolYearDirectory(yearText);
  // An unparseable text gives an empty name, which must not be tested as the working directory
  // itself.
  if (directory.empty()) return false;
  std::error_code error;
  return std::filesystem::is_directory(LocalPath(directory), error);
}

void StoreSchoolYearChoice(int index) {
  IniFile ini = OpenSettings();
  settings::StoreSchoolYear(ini, index);
  // The settings are written to disk only here.
  ini.UpdateFile();
}

}  // namespace jidelna
