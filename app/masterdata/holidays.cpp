/*
 * Checks the holiday rows of SVATKY.DBF, sorts them by month and day, and blanks a holiday's day
 * in the month rows of JIDLO.DBF. The row checks and the clearing all go through HolidayProblem,
 * so they accept the same dates.
 */
#include "app/masterdata/holidays.h"

#include "app/settings/table_sort.h"
#include "app/settings/tables.h"
#include "dbf/dataset/dataset_dbf.h"
#include "dbf/datetime.h"
#include "platform/codec.h"
#include "platform/progress.h"

namespace jidelna {

std::string HolidayProblem(int day, int month) {
  if (day < 1 || day > 31) return Utf8ToCp1250("Den svátku musí být číslo od 1 do 31.");
  if (month < 1 || month > 12) return Utf8ToCp1250("Měsíc svátku musí být číslo od 1 do 12.");
  // Valid in every year: 29.2. is a day of the leap years.
  const int longest = month == 2 ? 29 : DaysInMonth(2001, month);
  if (day > longest)
    return Utf8ToCp1250("Svátek " + std::to_string(day) + "." + std::to_string(month) + ". neexistuje: měsíc " +
                        std::to_string(month) + " má nejvýše " + std::to_string(longest) + " dní.");
  return {};
}

std::string HolidayWrongField(int day, int month) {
  if (HolidayProblem(day, month).empty()) return {};
  // The day is checked first, so a bad day is named even when the month is bad too. For example,
  // 40 and 13 give "DEN", while 15 and 13 give "MESIC".
  return day >= 1 && day <= 31 && (month < 1 || month > 12) ? "MESIC" : "DEN";
}

std::string HolidayRowProblem(const TDataSet& svatky) {
  return HolidayProblem(svatky.FieldByName("DEN").AsInteger(), svatky.FieldByName("MESIC").AsInteger());
}

std::string HolidayRowWrongField(const TDataSet& svatky) {
  return HolidayWrongField(svatky.FieldByName("DEN").AsInteger(), svatky.FieldByName("MESIC").AsInteger());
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
      // Rows of other months are skipped. Every row of the month counts as changed, even one that
      // was already blank.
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
