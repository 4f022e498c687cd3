/*
 * Describes each table of a school-year data directory as an ordered list of field definitions,
 * built by small helpers that fix the common widths. Two exhaustive switches map the enum to file
 * names and layouts, and CreateCanteenTable joins both to write an empty file. The file also
 * derives field names from day and month numbers. It maps school-year months to calendar years and
 * builds the directory name from the first year.
 */
#include "app/settings/tables.h"

#include <stdexcept>

#include "dbf/dataset/dataset_dbf.h"

namespace jidelna {
namespace {

void AddText(TFieldDefs& d, const std::string& name, int length) { d.Add(name, ftString, length); }
void AddNumber(TFieldDefs& d, const std::string& name, int digits, int decimals = 0) {
  d.AddNumeric(name, digits, decimals);
}
// A price is numeric with 8 digits, 2 of them decimals. AddAmount gives 12.2 for sums of a month
// or year.
void AddPrice(TFieldDefs& d, const std::string& name) { AddNumber(d, name, 8, 2); }
void AddAmount(TFieldDefs& d, const std::string& name) { AddNumber(d, name, 12, 2); }
// The range is inclusive and added in order: AddSeries(d, "DEN", 1, 31, 1) appends DEN1 through
// DEN31, 31 one-character fields. Definitions are in file order, so the call's place in a layout
// fixes where the series sits.
void AddSeries(TFieldDefs& d, const std::string& prefix, int from, int to, int length) {
  for (int i = from; i <= to; ++i) AddText(d, prefix + std::to_string(i), length);
}
void AddPriceSeries(TFieldDefs& d, const std::string& prefix, int from, int to) {
  for (int i = from; i <= to; ++i) AddPrice(d, prefix + std::to_string(i));
}

// One row per diner, with the seven price columns CENA1..CENA7 and the seven one-character
// NEPRIT1..NEPRIT7 flags.
TFieldDefs Zaci() {
  TFieldDefs d;
  AddNumber(d, "ID", 6);
  AddText(d, "JMENO", 30);
  AddText(d, "ULICE", 30);
  AddText(d, "MESTO", 30);
  AddText(d, "PSC", 6);
  d.Add("DATUMNAROZ", ftDate);
  AddNumber(d, "CISLO_ZAKA", 3);
  AddText(d, "TRIDA", 3);
  AddText(d, "SKUPINA", 1);
  AddPrice(d, "SAZBA");
  AddAmount(d, "PZAL");
  AddAmount(d, "JR_ZALOHA");
  AddNumber(d, "JRZ_MESIC", 2);
  AddText(d, "UCET", 17);
  AddText(d, "KOD_BANKY", 4);
  AddText(d, "SPEC_SYMB", 10);
  AddSeries(d, "NEPRIT", 1, 7, 1);
  AddText(d, "NEPRI_LT", 1);
  AddText(d, "NEPRI_ST", 1);
  AddPriceSeries(d, "CENA", 1, 7);
  AddText(d, "KARTA", 8);
  AddText(d, "BLOKACE", 1);
  AddNumber(d, "DPH", 2);
  AddNumber(d, "ZALOZENOD", 2);
  AddNumber(d, "ZRUSENOD", 2);
  AddText(d, "TELEFON", 15);
  AddText(d, "EMAIL", 50);
  AddText(d, "HESLO", 15);
  return d;
}

// One row per diner, month and meal kind. DEN1..DEN31 hold the day states and JIDLO1..JIDLO31 the
// day order codes, the names DayStateField and DayOrderField build. The ten-character JIDLO field
// is separate from that series.
TFieldDefs Jidlo() {
  TFieldDefs d;
  AddNumber(d, "ID", 6);
  AddNumber(d, "MESIC", 2);
  AddText(d, "ROK", 4);
  AddText(d, "JIDLO", 10);
  AddText(d, "ZRUSEN", 1);
  AddPrice(d, "SAZBA");
  AddSeries(d, "DEN", 1, 31, 1);
  d.Add("DAT_UHRADY", ftDate);
  AddAmount(d, "UHRAZENO");
  AddAmount(d, "CASTKA");
  AddNumber(d, "MESIC_JRZ", 2);
  AddSeries(d, "JIDLO", 1, 31, 1);
  return d;
}

TFieldDefs Neprit() {
  TFieldDefs d;
  AddNumber(d, "ID", 6);
  AddText(d, "TRIDA", 3);
  AddText(d, "JIDLO", 1);
  AddSeries(d, "NEPRIT", 1, 9, 1);
  return d;
}

TFieldDefs Karty() {
  TFieldDefs d;
  AddNumber(d, "ID", 6);
  AddText(d, "JMENO", 30);
  AddText(d, "ULICE", 30);
  AddText(d, "MESTO", 30);
  AddText(d, "PSC", 6);
  AddText(d, "TRIDA", 3);
  AddNumber(d, "CISLO_ZAKA", 3);
  AddText(d, "KARTA", 8);
  d.Add("DATUM", ftDate);
  AddText(d, "CAS", 5);
  return d;
}

TFieldDefs Ceny() {
  TFieldDefs d;
  AddText(d, "TRIDA", 3);
  AddText(d, "OZNACENI", 10);
  AddPrice(d, "SAZBA");
  AddText(d, "SKUPINA", 1);
  AddPriceSeries(d, "CENA", 1, 7);
  AddText(d, "VARS", 3);
  AddNumber(d, "DPH", 2);
  // The first rate is the plain SAZBA added above. The numbered series starts at 2 and sits at the
  // end of the file, after DPH.
  AddPriceSeries(d, "SAZBA", 2, 5);
  return d;
}

TFieldDefs Dni() {
  TFieldDefs d;
  d.Add("VIKEND", ftBoolean);
  // One two-digit count per month, named by ServingDaysField and taken in SchoolYearMonths order.
  // The file therefore runs M9, M10, M11, M12, M1 ... M8.
  for (int month : SchoolYearMonths()) AddNumber(d, ServingDaysField(month), 2);
  d.Add("DATUM", ftDate);
  AddNumber(d, "TYDEN", 2);
  AddText(d, "ROK1", 4);
  AddText(d, "ROK2", 4);
  return d;
}

TFieldDefs Svatky() {
  TFieldDefs d;
  AddNumber(d, "DEN", 2);
  AddNumber(d, "MESIC", 2);
  return d;
}

TFieldDefs Zmeny() {
  TFieldDefs d;
  AddNumber(d, "ID", 6);
  d.Add("DATUM", ftDate);
  AddText(d, "JIDLO", 1);
  AddText(d, "OBJ_P", 1);
  AddText(d, "OBJ_N", 1);
  AddText(d, "DATCAS", 20);
  AddText(d, "ODKUD", 1);
  return d;
}

TFieldDefs Jidelnic() {
  TFieldDefs d;
  d.Add("DATUM", ftDate);
  AddText(d, "DENTX", 20);
  AddText(d, "JIDLO", 1);
  // Four menu text columns of 100 characters each, one after the other.
  for (const char* name : {"TEXT_A", "TEXT_B", "TEXT_C", "TEXT_D"}) AddText(d, name, 100);
  return d;
}

// The report feed, rebuilt by every calculation run; its layout is fixed by the report templates.
TFieldDefs Disketa() {
  TFieldDefs d;
  AddNumber(d, "ID", 6);
  AddText(d, "JMENO", 30);
  AddText(d, "ULICE", 30);
  AddText(d, "MESTO", 30);
  AddText(d, "PSC", 6);
  AddNumber(d, "CISLO_ZAKA", 3);
  AddText(d, "TRIDA", 3);
  AddText(d, "SKUPINA", 1);
  AddPrice(d, "SAZBA");
  AddAmount(d, "PZAL");
  AddAmount(d, "JR_ZALOHA");
  AddText(d, "UCET", 17);
  AddText(d, "KOD_BANKY", 4);
  AddText(d, "SPEC_SYMB", 10);
  AddText(d, "TYPPLATBY", 1);
  AddNumber(d, "MESIC", 2);
  AddText(d, "ROK", 4);
  AddText(d, "VS", 10);
  AddNumber(d, "CELKEM", 8);
  AddAmount(d, "KCCELKEM");
  AddNumber(d, "ODHLASEK", 8);
  AddAmount(d, "KCODHLASEK");
  AddNumber(d, "POCET", 8);
  AddAmount(d, "KCPOCET");
  AddAmount(d, "KC");
  AddPriceSeries(d, "CENA", 1, 7);
  AddText(d, "ZRUSEN", 1);
  AddText(d, "SLOVY", 40);
  // Three order counts and three issue counts, each N 8.0, in this order.
  for (const char* name : {"OBJ1", "OBJ2", "OBJ3", "VYD1", "VYD2", "VYD3"}) AddNumber(d, name, 8);
  AddText(d, "KARTA", 10);
  AddAmount(d, "CASTKA");
  d.Add("DAT_UHRADY", ftDate);
  AddAmount(d, "UHRAZENO");
  AddText(d, "DNI", 31);
  AddNumber(d, "DPH", 2);
  // Day counts per VAT rate, followed on the next line by the bases and tax amounts as N 12.2.
  for (const char* name : {"DNI0", "DNI9", "DNI19"}) AddNumber(d, name, 8);
  for (const char* name : {"ZAKL0", "ZAKL9", "ZAKL19", "DAN9", "DAN19"}) AddAmount(d, name);
  d.Add("DATUM", ftDate);
  AddNumber(d, "JIDLO", 1);
  d.Add("DATUMNAROZ", ftDate);
  AddText(d, "TELEFON", 15);
  AddText(d, "EMAIL", 50);
  AddText(d, "HESLO", 5);
  return d;
}

}  // namespace

const std::vector<CanteenTable>& DataDirectoryTables() {
  // Built once on the first call as a function-local static and returned by reference, so the same
  // vector serves every caller.
  static const std::vector<CanteenTable> tables = {
      CanteenTable::Zaci, CanteenTable::Jidlo,  CanteenTable::Neprit, CanteenTable::Karty,   CanteenTable::Ceny,
      CanteenTable::Dni,  CanteenTable::Svatky, CanteenTable::Zmeny,  CanteenTable::Jidelnic};
  return tables;
}

std::string TableFileName(CanteenTable table) {
  switch (table) {
    case CanteenTable::Zaci: return "ZACI.DBF";
    case CanteenTable::Jidlo: return "JIDLO.DBF";
    case CanteenTable::Neprit: return "NEPRIT.DBF";
    case CanteenTable::Karty: return "KARTY.DBF";
    case CanteenTable::Ceny: return "CENY.DBF";
    case CanteenTable::Dni: return "DNI.DBF";
    case CanteenTable::Svatky: return "SVATKY.DBF";
    case CanteenTable::Zmeny: return "ZMENY.DBF";
    case CanteenTable::Jidelnic: return "JIDELNIC.DBF";
    case CanteenTable::Disketa: return "DISKETA.DBF";
  }
  // Reached only for a value outside the enumerators, such as an integer cast to the enum. The
  // switch has no default branch.
  throw std::logic_error("unknown table");
}

TFieldDefs TableDefinition(CanteenTable table) {
  switch (table) {
    case CanteenTable::Zaci: return Zaci();
    case CanteenTable::Jidlo: return Jidlo();
    case CanteenTable::Neprit: return Neprit();
    case CanteenTable::Karty: return Karty();
    case CanteenTable::Ceny: return Ceny();
    case CanteenTable::Dni: return Dni();
    case CanteenTable::Svatky: return Svatky();
    case CanteenTable::Zmeny: return Zmeny();
    case CanteenTable::Jidelnic: return Jidelnic();
    case CanteenTable::Disketa: return Disketa();
  }
  throw std::logic_error("unknown table");
}

void CreateCanteenTable(TDsDatabase& database, CanteenTable table) {
  TDsDbfTable t;
  t.SetDatabase(&database);
  t.SetTableName(TableFileName(table));
  // The definitions must be in place before CreateTable, which writes the file with this layout.
  t.FieldDefs() = TableDefinition(table);
  t.CreateTable();
}

std::string DayStateField(int day) { return "DEN" + std::to_string(day); }
std::string DayOrderField(int day) { return "JIDLO" + std::to_string(day); }
std::string ServingDaysField(int month) { return "M" + std::to_string(month); }

const std::vector<int>& SchoolYearMonths() {
  // September to December belong to the first calendar year and January to August to the second,
  // the split YearOfMonth relies on.
  static const std::vector<int> months = {9, 10, 11, 12, 1, 2, 3, 4, 5, 6, 7, 8};
  return months;
}

// YearOfMonth(9, 2012) gives 2012; YearOfMonth(1, 2012) gives 2013.
int YearOfMonth(int month, int firstYear) { return month >= 9 ? firstYear : firstYear + 1; }

std::string DataDirectoryName(int firstYear) {
  // DataDirectoryName(2012) gives "data20122013\", ending in a backslash so a file name can follow
  // directly.
  return "data" + std::to_string(firstYear) + std::to_string(firstYear + 1) + "\\";
}

}  // namespace jidelna
