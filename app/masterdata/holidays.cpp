#include "app/masterdata/holidays.h"

#include "app/settings/table_sort.h"
#include "app/settings/tables.h"
#include "dbf/dataset/dataset_dbf.h"
#include "platform/codec.h"
#include "platform/progress.h"

namespace jidelna {

std::string HolidayProblem(int day, int month) {
  if (day < 1 || day > 31) return Utf8ToCp1250("Den svátku musí být číslo od 1 do 31.");
  if (month < 1 || month > 12) return Utf8ToCp1250("Měsíc svátku musí být číslo od 1 do 12.");
  return {};
}

std::string HolidayRowProblem(const TDataSet& svatky) {
  return HolidayProblem(svatky.FieldByName("DEN").AsInteger(), svatky.FieldByName("MESIC").AsInteger());
}

void SortHolidays(TDsDbfTable& svatky, SqlMemTable& scratch, SqlMemQuery& query) {
  SortTableFile(svatky, {"mesic", "den"}, scratch, query);
}

int ClearHolidayFromOrders(TDsDbfTable& jidlo, int day, int month, Progress& progress) {
  if (std::string problem = HolidayProblem(day, month); !problem.empty()) throw Exception(problem);
  jidlo.Open();
  int changed = 0;
  try {
    TField& mesic = jidlo.FieldByName("MESIC");
    TField& state = jidlo.FieldByName(DayStateField(day));
    TField& code = jidlo.FieldByName(DayOrderField(day));
    progress.Begin(jidlo.RecordCount());
    for (jidlo.First(); !jidlo.Eof(); jidlo.Next()) {
      progress.Step(jidlo.RecNo());
      if (mesic.AsInteger() != month) continue;
      jidlo.Edit();
      state.SetAsString(" ");
      code.SetAsString(" ");
      jidlo.Post();
      ++changed;
    }
  } catch (...) {
    progress.End();
    jidlo.Close();
    throw;
  }
  progress.End();
  jidlo.Close();
  return changed;
}

}  // namespace jidelna
