/*
 * Builds the class list window's grid columns and width from the settings and the meal count. Also
 * checks a class row before it is stored, joins the picked classes, and re-sorts CENY.DBF by
 * class.
 */
#include "app/masterdata/class_list.h"

#include "app/settings/settings.h"
#include "app/settings/table_sort.h"
#include "dbf/dataset/fields.h"
#include "dbf/text.h"
#include "platform/codec.h"

namespace jidelna {

std::vector<DbGridColumn> ClassListColumns(const IniFile& settings, int pocetJidel) {
  std::vector<DbGridColumn> columns = {
      {"TRIDA", Utf8ToCp1250("Třída"), 35},
      {"OZNACENI", "Popis", 70},
      {"SAZBA", "Sazba", 50},
      {"SKUPINA", "Skupina", 44, Qt::AlignCenter},
      {"VARS", "VarS", 30},
      {"DPH", "DPH", 30},
  };
  for (int n = 1; n <= settings::kPriceComponents; ++n)
    columns.push_back({"CENA" + std::to_string(n), settings::PriceComponentCaption(settings, n), 65});
  // SAZBA2..SAZBA5 are always added so that the column indexes stay fixed; only their visibility
  // follows the meal count. For example, 3 meals show SAZBA2 and SAZBA3.
  for (int kind = 2; kind <= 5; ++kind) {
    DbGridColumn column{"SAZBA" + std::to_string(kind), "Sazba " + std::to_string(kind), 50};
    column.visible = SazbaColumnShown(kind, pocetJidel);
    columns.push_back(column);
  }
  return columns;
}

std::string ClassRowProblem(const TDataSet& ceny) {
  if (Trim(ceny.FieldByName("TRIDA").AsString()).empty())
    return Utf8ToCp1250("Třída: kód třídy musí být vyplněn.");
  return {};
}

// Example: 3 meals give 734 + 150 = 884 pixels.
int ClassListWidth(int pocetJidel) { return 734 + 50 * pocetJidel; }

std::string JoinPickedClasses(TDataSet& ceny, const std::function<bool(TBookmark)>& picked) {
  std::string classes;
  for (ceny.First(); !ceny.Eof(); ceny.Next()) {
    if (!picked(ceny.GetBookmark())) continue;
    // Example: picked rows with the classes 1A and 2B give "1A,2B".
    if (!classes.empty()) classes += ",";
    classes += ceny.FieldByName("TRIDA").AsString();
  }
  return classes;
}

void SortClassList(TDsDbfTable& ceny, SqlMemTable& scratch, SqlMemQuery& query) {
  SortTableFile(ceny, {"trida"}, scratch, query);
}

}  // namespace jidelna
