#pragma once
// The tables of a school year's data directory: their layouts (in one place), the key look-ups, the
// data-directory name and the year rule.
//
// Widths the layouts leave to us: numbers of diners and pupils N 6.0 and N 3.0, months and day counts
// N 2.0, portion prices N 8.2, amounts of a month or a year (payments, deposits, amounts due) N 12.2,
// VAT rates N 2.0, SPEC_SYMB C 10, TELEFON C 15, EMAIL C 50, HESLO C 15, NEPRIT.TRIDA C 3,
// NEPRIT.JIDLO C 1.
#include <string>
#include <vector>

#include "dbf/dataset/fields.h"

namespace jidelna {

class TDsDatabase;

enum class CanteenTable { Zaci, Jidlo, Neprit, Karty, Ceny, Dni, Svatky, Zmeny, Jidelnic, Disketa };

// The nine tables that every data directory holds, in a fixed order (the report feed is not among them).
const std::vector<CanteenTable>& DataDirectoryTables();
// "ZACI.DBF", "JIDLO.DBF", ...
std::string TableFileName(CanteenTable table);
// The table's field definitions, in file order.
TFieldDefs TableDefinition(CanteenTable table);
// Creates (replaces) the table's file in the connection's directory.
void CreateCanteenTable(TDsDatabase& database, CanteenTable table);

// Key look-ups used throughout.
namespace keys {
inline constexpr const char* kDiner = "id";
inline constexpr const char* kDinerCard = "karta";
inline constexpr const char* kDinerPupil = "trida;cislo_zaka";
inline constexpr const char* kMonthOrder = "id;mesic;jidlo";
inline constexpr const char* kPermanent = "id;jidlo";
inline constexpr const char* kClass = "trida";
inline constexpr const char* kHoliday = "den;mesic";
}  // namespace keys

// Field names built from a day or a month: "DEN5", "JIDLO5", "M9".
std::string DayStateField(int day);
std::string DayOrderField(int day);
std::string ServingDaysField(int month);

// Months of the school year in order: 9, 10, 11, 12, 1, ..., 8.
const std::vector<int>& SchoolYearMonths();
// The calendar year of month m of the school year firstYear/firstYear+1.
int YearOfMonth(int month, int firstYear);
// "data20122013\" for the school year 2012-2013, relative to the working directory.
std::string DataDirectoryName(int firstYear);

}  // namespace jidelna
