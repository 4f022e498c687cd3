#pragma once
// What an installation folder holds: jidelna.ini with the installed settings, the template zaci0.dbf and
// the data directory of the first school year with its tables (all empty but the serving-days row).
#include <filesystem>

namespace jidelna {

// Creates the data directory of the school year firstYear-firstYear+1 below folder, with the nine tables and
// DISKETA.DBF; DNI.DBF gets its single row. Returns the directory.
std::filesystem::path MakeDataDirectory(const std::filesystem::path& folder, int firstYear);

// Writes zaci0.dbf, the template of the diner table, into folder.
void MakeDinerTemplate(const std::filesystem::path& folder);

// Copies the installed jidelna.ini (tools/installation) into folder, replacing an existing one.
void WriteInstalledSettings(const std::filesystem::path& folder);

// The whole installation folder: jidelna.ini, zaci0.dbf and data20082009/.
void MakeInstallation(const std::filesystem::path& folder);

// An installation in which every menu item can be tried: the sample school in the school years 2008-2009
// (the one chosen) and 2013-2014 (the year in which the terminals and the web are open), a terminal folder
// for the stand-in terminal program, an organisation number for the web exchange, and the school's name
// and accounts (a savings-bank account shows the savings-bank payments).
inline constexpr const char* kSampleTerminalFolder = "terminal";
inline constexpr const char* kSampleSchoolKey = "12345678";
void MakeSampleInstallation(const std::filesystem::path& folder, int diners, int mealKinds);

}  // namespace jidelna
