/*
 * Carries out the permanent weekday cancellations of one month and prepares the report over its
 * result. ApplyPermanentCancellations empties the feed, then reads the holidays, the diners and
 * the month's order rows into memory in one pass each before it writes anything. It then walks
 * NEPRIT.DBF once: for each flagged row it edits the matching month row and appends one feed row
 * with the per-weekday counts. The feed is sorted only after the block has closed every table. The
 * other functions build the cp1250 texts for the window: the month name, the question and the
 * reason the terminals refuse a month.
 */
#include "app/orders/permanent_cancellations.h"

#include <array>
#include <cstdint>
#include <map>
#include <set>
#include <unordered_map>
#include <utility>

#include "app/terminal/terminal_marker.h"
#include "app/settings/table_sort.h"
#include "app/settings/tables.h"
#include "dbf/dataset/dataset_dbf.h"
#include "platform/codec.h"
#include "platform/progress.h"
#include "platform/report/report.h"

namespace jidelna {

namespace {

constexpr int kWeekdays = 7;

// Cuts both spaces and NUL characters from the end, so keys and numbers compare equal whichever
// padding the field carries.
std::string TrimRight(std::string text) {
  while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
  return text;
}

// An empty text counts as blank too, so an empty weekday flag or ZRUSEN field is treated as not
// set.
bool IsBlank(const std::string& text) { return text.find_first_not_of(' ') == std::string::npos; }

// The month-order rows of one month by (diner, meal kind): one pass instead of a scan per NEPRIT row. As
// a Locate would, the first row in file order wins.
class MonthRowIndex {
 public:
  // Only rows of `month` enter the index. Because emplace keeps an existing key, a later duplicate
  // row in the file is ignored.
  MonthRowIndex(TDsDbfTable& jidlo, int month) {
    TField& id = jidlo.FieldByName("ID");
    TField& mesic = jidlo.FieldByName("MESIC");
    TField& kind = jidlo.FieldByName("JIDLO");
    for (jidlo.First(); !jidlo.Eof(); jidlo.Next())
      if (mesic.AsInteger() == month) rows_.emplace(Key(id.AsInteger(), kind.AsString()), jidlo.RecNo());
  }
  // The record number, 0 when the diner has no row of this kind for the month.
  int Find(int id, const std::string& kind) const {
    auto it = rows_.find(Key(id, kind));
    return it == rows_.end() ? 0 : it->second;
  }

 private:
  // The kind is trimmed on both indexing and lookup, so "1  " read from JIDLO.DBF matches "1" read
  // from NEPRIT.DBF.
  static std::pair<int, std::string> Key(int id, const std::string& kind) { return {id, TrimRight(kind)}; }
  std::map<std::pair<int, std::string>, int> rows_;
};

struct Diner {
  std::string jmeno;
  std::string trida;
};

// Keyed by ID; emplace keeps the first row when an ID appears twice.
std::unordered_map<int, Diner> ReadDiners(TDsDbfTable& zaci) {
  std::unordered_map<int, Diner> diners;
  TField& id = zaci.FieldByName("ID");
  TField& jmeno = zaci.FieldByName("JMENO");
  TField& trida = zaci.FieldByName("TRIDA");
  for (zaci.First(); !zaci.Eof(); zaci.Next()) diners.emplace(id.AsInteger(), Diner{jmeno.AsString(), trida.AsString()});
  return diners;
}

// Holidays are stored as day and month and hold in every year.
std::set<int> HolidaysOf(TDsDbfTable& svatky, int month) {
  // Only day numbers are kept; holidays of other months are dropped while reading.
  std::set<int> days;
  TField& den = svatky.FieldByName("DEN");
  TField& mesic = svatky.FieldByName("MESIC");
  for (svatky.First(); !svatky.Eof(); svatky.Next())
    if (mesic.AsInteger() == month) days.insert(den.AsInteger());
  return days;
}

// The meal kind of NEPRIT.DBF as the feed's numeric JIDLO; blank when it is no number.
void WriteKind(TField& field, const std::string& kind) {
  int64_t value = 0;
  // A kind such as "2 " is trimmed to "2" and stored as 2. A kind that does not parse leaves the
  // freshly appended field as it was.
  if (TryStrToInt(TrimRight(kind), value)) field.SetAsInteger(value);
}

}  // namespace

// kNames is indexed by month - 1, so 1 gives "leden" and 12 gives "prosinec". Any value outside
// 1..12 comes back as its digits, for example 13 as "13".
std::string CzechMonthName(int month) {
  static const char* const kNames[] = {"leden", "únor",  "březen", "duben",   "květen",   "červen",
                                       "červenec", "srpen", "září", "říjen", "listopad", "prosinec"};
  if (month < 1 || month > 12) return std::to_string(month);
  return Utf8ToCp1250(kNames[month - 1]);
}

std::string PermanentQuestion(int month, const std::string& yearText) {
  return Utf8ToCp1250("Opravdu odhlásit na období: ") + CzechMonthName(month) + " " + yearText + " ?";
}

// Only two points are tested. A Monday on the 22nd of a 31-day month plus 14 days falls on the 5th
// of the next month, so both months count. A month lying wholly between the two points is not
// detected.
bool MonthInTerminalWindow(TDateTime monday, int month) {
  return DecodeDate(monday).month == month || DecodeDate(IncDay(monday, 14)).month == month;
}

// An absent marker allows every month and a damaged one refuses every month. A valid marker
// refuses only a month inside its window, and the refusal ends with the marker's Monday.
std::string TerminalRefusal(const MarkerReading& marker, int month) {
  switch (marker.status) {
    case MarkerStatus::Absent:
      return "";
    case MarkerStatus::Damaged:
      return Utf8ToCp1250("Soubor c:\\lusena\\_kdy.slo je poškozený (chybí řádek nebo datum), "
                          "nelze zjistit období terminálu. Odhlášky nebyly zapsány.");
    case MarkerStatus::Valid:
      break;
  }
  if (!MonthInTerminalWindow(marker.marker.monday, month)) return "";
  return Utf8ToCp1250("Nelze! Období je v rozsahu terminálu.   Proveďte příjem z terminálu. ") +
         FormatDate(marker.marker.monday);
}

PermanentResult ApplyPermanentCancellations(const PermanentTables& tables, int month, int year,
                                            SqlMemTable& scratch, SqlMemQuery& query, Progress& progress) {
  PermanentResult result;
  TDsDbfTable& disketa = tables.disketa;
  {
    OpenForRun feedOpen(disketa);
    // The feed is emptied and packed, so it holds nothing from a previous run.
    disketa.EmptyTable();
    disketa.PackTable();

    OpenForRun svatkyOpen(tables.svatky);
    OpenForRun jidloOpen(tables.jidlo);
    OpenForRun zaciOpen(tables.zaci);
    OpenForRun nepritOpen(tables.neprit);

    // All lookups are read before any record is edited; the loop below needs no second scan of
    // these tables.
    const std::set<int> holidays = HolidaysOf(tables.svatky, month);
    const std::unordered_map<int, Diner> diners = ReadDiners(tables.zaci);
    const MonthRowIndex monthRows(tables.jidlo, month);
    const int daysInMonth = DaysInMonth(year, month);
    // The weekday of every day of the month, Monday 1 .. Sunday 7; 0 for a holiday, which is never touched.
    std::array<int, 32> weekday{};
    // Slots are indexed by day number, and slot 0 stays unused. Thirty-two slots cover a 31-day
    // month.
    for (int day = 1; day <= daysInMonth; ++day)
      weekday[day] = holidays.count(day) ? 0 : DayOfTheWeek(EncodeDate(year, month, day));

    TDsDbfTable& neprit = tables.neprit;
    TDsDbfTable& jidlo = tables.jidlo;
    TField& nepritId = neprit.FieldByName("ID");
    TField& nepritKind = neprit.FieldByName("JIDLO");
    std::array<TField*, kWeekdays> flags{};
    // flags[0] is NEPRIT1 (Monday) through flags[6] = NEPRIT7 (Sunday), which matches the 1..7
    // values stored in weekday.
    for (int w = 1; w <= kWeekdays; ++w) flags[w - 1] = &neprit.FieldByName("NEPRIT" + std::to_string(w));
    // Field objects are looked up once per day of the month, not once per NEPRIT row.
    std::array<TField*, 32> dayState{}, dayOrder{};
    for (int day = 1; day <= daysInMonth; ++day) {
      dayState[day] = &jidlo.FieldByName(DayStateField(day));
      dayOrder[day] = &jidlo.FieldByName(DayOrderField(day));
    }
    TField& zrusen = jidlo.FieldByName("ZRUSEN");
    std::array<TField*, kWeekdays> counts{};
    // CENA1..CENA7 receive the number of days set on Monday..Sunday.
    for (int w = 1; w <= kWeekdays; ++w) counts[w - 1] = &disketa.FieldByName("CENA" + std::to_string(w));

    ProgressRun run(progress, neprit.RecordCount());
    for (neprit.First(); !neprit.Eof(); neprit.Next()) {
      progress.Step(neprit.RecNo());
      std::array<bool, kWeekdays> flagged{};
      bool any = false;
      // flagged[w] is true when NEPRIT<w+1> is not blank. A row with no flag at all is skipped and
      // gets no report row.
      for (int w = 0; w < kWeekdays; ++w) any |= flagged[w] = !IsBlank(flags[w]->AsString());
      if (!any) continue;

      const int id = nepritId.AsInteger();
      const std::string kind = nepritKind.AsString();
      // Without its own month row the flags change nothing: no other diner's row may take them.
      const int recNo = monthRows.Find(id, kind);
      // Such a row is counted in withoutMonthRow and nothing is written for it.
      if (recNo == 0) {
        ++result.withoutMonthRow;
        continue;
      }
      // Positions JIDLO.DBF on the diner's own row, which the Edit below then changes.
      jidlo.SetRecNo(recNo);
      // A non-blank ZRUSEN marks an unregistered month. The row is skipped with no report row and
      // is not counted in the result.
      if (!IsBlank(zrusen.AsString())) continue;

      disketa.Append();
      disketa.FieldByName("ID").SetAsInteger(id);
      // A diner missing from the register gets a blank name rather than the one of the row read before.
      if (auto diner = diners.find(id); diner != diners.end()) {
        disketa.FieldByName("JMENO").SetAsString(diner->second.jmeno);
        disketa.FieldByName("TRIDA").SetAsString(diner->second.trida);
      } else {
        ++result.unknownDiners;
      }
      disketa.FieldByName("MESIC").SetAsInteger(month);
      disketa.FieldByName("ROK").SetAsString(std::to_string(year));
      WriteKind(disketa.FieldByName("JIDLO"), kind);

      // set[w] counts the days written for weekday w+1 in this row only.
      std::array<int, kWeekdays> set{};
      jidlo.Edit();
      for (int day = 1; day <= daysInMonth; ++day) {
        const int w = weekday[day];
        // Example: in a month starting on Monday, with only NEPRIT1 flagged and no holiday, days
        // 1, 8, 15, 22 and 29 are set. That gives set[0] = 5 and CENA1 = 5.
        if (w == 0 || !flagged[w - 1]) continue;
        // The day is overwritten whatever it held before, including an earlier order.
        dayState[day]->SetAsString("S");
        dayOrder[day]->SetAsString("0");
        ++set[w - 1];
      }
      // The month row is posted before the feed row. If the feed Post fails, the cancellations
      // already posted stay.
      jidlo.Post();
      for (int w = 0; w < kWeekdays; ++w) {
        counts[w]->SetAsInteger(set[w]);
        result.daysSet += set[w];
      }
      disketa.Post();
      ++result.reportRows;
    }
  }
  // Sorts by class and then by name.
  SortTableFile(disketa, {"trida", "jmeno"}, scratch, query);
  return result;
}

void SetUpPermanentReport(TSestava& report, TDataSet& disketa, const std::string& monthText,
                          const std::string& yearText) {
  report.SetDataSet(&disketa);
  report.SetTemplateName(kPermanentTemplate);
  // Earlier parameters are cleared, so the report has exactly two lines, the month first and then
  // the year.
  report.ClearParameters();
  report.AddParameter(monthText);
  report.AddParameter(yearText);
}

}  // namespace jidelna
