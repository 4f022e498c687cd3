#pragma once
// The meal menu JIDELNIC.DBF: a rolling window of weeks, one row per day and meal kind, stored week by
// week and within a week kind by kind (the seven days of kind 1, then the seven of kind 2, ...). A new
// week drops the oldest one and appends the seven days after the last day. Also the day texts of the
// menu, the colours of its days and the SQL script that creates the server's menu rows for a year.
#include <filesystem>
#include <set>
#include <string>
#include <utility>

#include "app/text/czech_calendar.h"
#include "dbf/datetime.h"

namespace jidelna {

class SchoolKey;
class TDataSet;
class TDsDbfTable;

// The day as the menu shows it, "DD.MM.YY dddd": "12.11.12 pondělí".
std::string MenuDayText(TDateTime day);

inline constexpr int kDaysPerWeek = 7;

// "Nový týden" on the open menu: deletes the oldest week, the first pocetJidel x 7 rows (all rows when
// there are fewer), packs the table, and appends for each meal kind 1..pocetJidel the seven days from the
// day after the last day that was in the table (the Monday of today's week for an empty menu), texts
// empty. The table is left open (exclusive, it is packed) on its first row. Returns the new week's first
// day.
TDateTime AddMenuWeek(TDsDbfTable& jidelnic, int pocetJidel, TDateTime today);

// Holidays as day and month, valid in every year.
class MenuHolidays {
 public:
  // All rows of SVATKY.DBF (an open dataset; walked from its first row).
  static MenuHolidays Read(TDataSet& svatky);
  void Add(int day, int month) { days_.emplace(day, month); }
  bool Contains(TDateTime day) const;

 private:
  std::set<std::pair<int, int>> days_;
};

enum class MenuDayColour { Plain, Weekend, Holiday };
// How a day of the first page is painted: a Saturday or Sunday red when the canteen does not cook at
// weekends, else a holiday green, else as the grid paints.
MenuDayColour DayColour(TDateTime day, bool jidlaVikend, const MenuHolidays& holidays);

// The SQL script that creates the server's menu rows of the school: after deleting the school's rows, one
// row per meal kind 1..pocetJidel and day of the 366 days from 1 September 2013, texts empty. Each
// line ends in CR LF.
std::string MenuScript(const SchoolKey& key, int pocetJidel);
inline constexpr const char* kMenuScriptFile = "ajid.txt";
// Writes the script into `file` through a temporary file; false when it could not be written.
bool WriteMenuScript(const std::filesystem::path& file, const SchoolKey& key, int pocetJidel);

}  // namespace jidelna
