#pragma once
// The class and price list CENY.DBF as its window shows it and as the class pickers read it: the grid's
// columns with the price captions of the settings, the window's width by the meal count, the classes
// picked in several rows, and the re-sort that keeps the table in class order.
#include <functional>
#include <string>
#include <vector>

#include "dbf/dataset/dataset.h"
#include "platform/data_controls/db_grid.h"

namespace jidelna {

class IniFile;
class SqlMemQuery;
class SqlMemTable;
class TDsDbfTable;

// Grid columns 0-16: TRIDA .. DPH, CENA1..CENA7 under the [TFdenik] captions, SAZBA2..SAZBA5 shown only up
// to the meal count.
std::vector<DbGridColumn> ClassListColumns(const IniFile& settings, int pocetJidel);
inline constexpr int kFirstPriceColumn = 6;   // CENA1
inline constexpr int kFirstSazbaColumn = 13;  // SAZBA2
// Whether the column of SAZBA<kind> (kind 2..5) is shown for the meal count.
inline bool SazbaColumnShown(int kind, int pocetJidel) { return kind <= pocetJidel; }

// Why the current row of CENY.DBF cannot be stored (Czech, cp1250): a row without its class code; empty
// when it can.
std::string ClassRowProblem(const TDataSet& ceny);

// Outer width of the window: 734 + 50 x pocetJidel pixels.
int ClassListWidth(int pocetJidel);

// The classes (TRIDA) of the picked records, in table order, joined by "," without blanks; empty when none
// was picked. Walks the table from its first record; it is left after its last.
std::string JoinPickedClasses(TDataSet& ceny, const std::function<bool(TBookmark)>& picked);

// Stores CENY.DBF in class order (through the in-memory table; see app/settings/table_sort.h).
void SortClassList(TDsDbfTable& ceny, SqlMemTable& scratch, SqlMemQuery& query);

}  // namespace jidelna
