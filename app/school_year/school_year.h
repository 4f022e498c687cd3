#pragma once
// The school years the program offers and the choice of one: the year texts of the year window, the data
// directory a year text names, and storing the chosen year in jidelna.ini.
#include <optional>
#include <string>

namespace jidelna {

// The year window's items: index 0 = "2007-2008" .. index 6 = "2013-2014".
inline constexpr int kSchoolYearItems = 7;
std::string SchoolYearText(int index);
// "2012-2013" for the school year that starts in 2012.
std::string SchoolYearTextOf(int firstYear);
// The first year of a text "YYYY-YYYY" whose second year follows the first; nullopt for anything else.
std::optional<int> ParseSchoolYear(const std::string& text);

// The data directory of a year text, "data20122013\" for "2012-2013" (relative to the working directory,
// which is the program's folder). Empty for a text that is not a school year.
std::string SchoolYearDirectory(const std::string& yearText);
// True when the year's data directory exists (its name is found case-insensitively).
bool SchoolYearDirectoryExists(const std::string& yearText);

// Writes [TFrok] suiComboBox1_ItemIndex and SkolniRok into .\jidelna.ini. Throws EIniFileError when the file
// cannot be written.
void StoreSchoolYearChoice(int index);

}  // namespace jidelna
