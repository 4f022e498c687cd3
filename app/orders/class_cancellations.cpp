/*
 * Cancels meals for whole classes and loads, edits and saves a class's month grid over the diner
 * table and JIDLO. CheckClassCancellation validates a request; CancelClasses then writes "X" into
 * the day-state fields of the matching month rows. ReadClassMonth collects a class's rows, sorted
 * by Czech name order. BuildClassGrid and BuildOverviewGrid lay these rows out as ClassDayCells
 * under three heading rows. ToggleClassGridCell flips one cell, and SaveClassGrid writes back only
 * the days that differ from the values remembered at load. Refusal helpers check the terminal
 * marker, the school key, the web server state and its time window before a save.
 */
#include "app/orders/class_cancellations.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <set>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "app/diners/diner_card.h"
#include "app/orders/diner_orders.h"
#include "app/orders/permanent_cancellations.h"
#include "app/settings/table_setup.h"
#include "app/settings/tables.h"
#include "app/terminal/terminal_marker.h"
#include "app/terminal/terminal_messages.h"
#include "app/web/web_query.h"
#include "app/web/web_school_key.h"
#include "app/web/web_sql_values.h"
#include "dbf/czech_collation.h"
#include "dbf/dataset/dataset_dbf.h"
#include "platform/codec.h"
#include "platform/progress.h"
#include "platform/report/report.h"

namespace jidelna {

namespace {

// A month row has day fields for days 1 to 31. The name column of the class grid is padded to 30
// characters.
constexpr int kMaxDays = 31;
constexpr int kNameWidth = 30;

// Strips spaces and NUL characters from both ends; the length argument 2 makes the "\0" count. For
// example, "  1A\0\0" gives "1A", and an all-blank value gives "".
std::string Trim(const std::string& text) {
  const size_t first = text.find_first_not_of(" \0", 0, 2);
  if (first == std::string::npos) return "";
  const size_t last = text.find_last_not_of(" \0", std::string::npos, 2);
  return text.substr(first, last - first + 1);
}

bool IsBlank(const std::string& text) { return Trim(text).empty(); }

// The month rows of one month by (diner, kind): one pass instead of a search per grid row. As a search
// from the table's start would, the first row in file order wins.
using MonthRowKey = std::pair<int, std::string>;
// The month rows of the given diners only: a class's grid would not want the whole school indexed.
std::map<MonthRowKey, int> IndexMonthRows(TDsDbfTable& jidlo, int month, const std::unordered_set<int>& ids) {
  // Leaves the cursor at Eof. Callers reach a row through the RecNo stored as the value. Kinds are
  // keyed by their trimmed text, such as "1".
  std::map<MonthRowKey, int> rows;
  TField& id = jidlo.FieldByName("ID");
  TField& mesic = jidlo.FieldByName("MESIC");
  TField& kind = jidlo.FieldByName("JIDLO");
  for (jidlo.First(); !jidlo.Eof(); jidlo.Next())
    if (mesic.AsInteger() == month && ids.count(id.AsInteger()))
      rows.emplace(MonthRowKey{id.AsInteger(), Trim(kind.AsString())}, jidlo.RecNo());
  return rows;
}

// Changes ASCII letters only. Bytes of CP1250 accented letters are left as they are, and so are
// the bytes in Upper.
std::string Lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return text;
}

std::string Upper(std::string text) {
  for (char& c : text)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return text;
}

// Accepts one to nine digits after trimming, so stoi cannot overflow. "12a", "-3" and "" return
// false without setting value. "0" sets value to 0 and returns false.
bool PositiveNumber(const std::string& text, int& value) {
  const std::string t = Trim(text);
  if (t.empty() || t.size() > 9 || !std::all_of(t.begin(), t.end(), [](char c) { return c >= '0' && c <= '9'; }))
    return false;
  value = std::stoi(t);
  return value > 0;
}

}  // namespace

// Splits at commas and drops empty or blank codes. For example, "1A, ,3B," gives {"1A","3B"}. An
// empty list passes through the loop once, finds no comma, skips the empty code and returns an
// empty vector.
std::vector<std::string> SplitClasses(const std::string& list) {
  std::vector<std::string> classes;
  size_t start = 0;
  while (start <= list.size()) {
    const size_t comma = list.find(',', start);
    const std::string code = Trim(list.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (!code.empty()) classes.push_back(code);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return classes;
}

// True when the date's year is the one YearOfMonth gives that month in the school year starting at
// skolniRokOd.
bool DateInSchoolYear(TDateTime date, int skolniRokOd) {
  const DateParts parts = DecodeDate(date);
  return parts.year == YearOfMonth(parts.month, skolniRokOd);
}

// An absent marker never refuses. A damaged marker refuses any range. A valid marker refuses any
// range that touches monday to monday + 14. For example, with monday on the 6th, a range of the
// 21st to 25th passes, and a range of the 20th to 25th is refused.
std::string RangeTerminalRefusal(const MarkerReading& marker, TDateTime od, TDateTime doDne) {
  switch (marker.status) {
    case MarkerStatus::Absent:
      return "";
    case MarkerStatus::Damaged:
      return TerminalRefusal(marker, 0);  // nobody can tell which days the terminals hold
    case MarkerStatus::Valid:
      break;
  }
  const TDateTime monday = DateOf(marker.marker.monday);
  // Fifteen days, both ends included. A range that only encloses them would still write into days the
  // terminals hold, and the next full receive would overwrite them.
  if (DateOf(doDne) < monday || DateOf(od) > IncDay(monday, 14)) return "";
  return Utf8ToCp1250("Nelze! Datumy jsou v rozsahu terminálu.   Proveďte příjem z terminálu. ") +
         FormatDate(monday);
}

// Refused when the marker's monday or monday + 13 falls in the given month and year. For example,
// a monday of 27 January has its thirteenth day on 9 February, so both January and February are
// refused.
std::string MonthTerminalRefusal(const MarkerReading& marker, int month, int year) {
  switch (marker.status) {
    case MarkerStatus::Absent:
      return "";
    case MarkerStatus::Damaged:
      return TerminalRefusal(marker, 0);
    case MarkerStatus::Valid:
      break;
  }
  const TDateTime monday = DateOf(marker.marker.monday);
  auto inMonth = [&](TDateTime day) {
    const DateParts parts = DecodeDate(day);
    return parts.month == month && parts.year == year;
  };
  if (!inMonth(monday) && !inMonth(IncDay(monday, 13))) return "";
  return Utf8ToCp1250("Nelze! Období je v rozsahu terminálu.   Proveďte příjem z terminálu. ") +
         FormatDate(monday);
}

// The checks run in the order below, and the first failure wins. The number in the refusal is 1
// when it concerns the start date, 2 for the end date, and 0 otherwise; an inverted interval
// counts against the end date.
std::optional<ClassRefusal> CheckClassCancellation(const ClassCancellation& request, const MarkerReading& marker) {
  // A date of another school year would land in the month rows of this one.
  const std::string yearMismatch = Utf8ToCp1250("Rok neodpovídá období!");
  if (!DateInSchoolYear(request.od, request.skolniRokOd)) return ClassRefusal{yearMismatch, 1};
  if (!DateInSchoolYear(request.doDne, request.skolniRokOd)) return ClassRefusal{yearMismatch, 2};
  if (DateOf(request.doDne) < DateOf(request.od)) return ClassRefusal{Utf8ToCp1250("Interval datumů není správný!"), 2};
  if (SplitClasses(request.classes).empty()) return ClassRefusal{Utf8ToCp1250("Není vybrána žádná třída."), 0};
  if (request.kinds.empty()) return ClassRefusal{Utf8ToCp1250("Není zaškrtnuto žádné jídlo."), 0};
  std::string terminals = RangeTerminalRefusal(marker, request.od, request.doDne);
  if (!terminals.empty()) return ClassRefusal{std::move(terminals), 0};
  return std::nullopt;
}

// Saturdays, Sundays (DayOfTheWeek 6 and 7) and holidays are left out. For example, Friday the 3rd
// to Monday the 6th in month 10 gives {10: [3, 6]}. A range with no working day returns zeros
// before any table is opened.
ClassCancellationResult CancelClasses(TDsDatabase& database, const ClassCancellation& request, Progress& progress) {
  ClassCancellationResult result;
  const HolidayDays holidays = ReadHolidayDays(database);

  // The working days of the range by month; within one school year a month number names one month.
  std::map<int, std::vector<int>> daysByMonth;
  for (TDateTime day = DateOf(request.od); day <= DateOf(request.doDne); day = IncDay(day, 1)) {
    const DateParts parts = DecodeDate(day);
    if (DayOfTheWeek(day) >= 6 || holidays.count({parts.day, parts.month})) continue;
    daysByMonth[parts.month].push_back(parts.day);
  }
  if (daysByMonth.empty()) return result;

  const std::vector<std::string> classList = SplitClasses(request.classes);
  const std::set<std::string> classes(classList.begin(), classList.end());
  std::set<std::string> kinds;
  for (int kind : request.kinds) kinds.insert(std::to_string(kind));

  // The diner table is read and closed in its own scope before JIDLO is opened.
  std::unordered_set<int> diners;
  {
    ScopedTable zaci(database, "DbfZa", CanteenTable::Zaci, ScopedTable::Open::Shared);
    TField& id = zaci->FieldByName("ID");
    TField& trida = zaci->FieldByName("TRIDA");
    for (zaci->First(); !zaci->Eof(); zaci->Next())
      if (classes.count(Trim(trida.AsString()))) diners.insert(id.AsInteger());
  }

  ScopedTable jidlo(database, "DbfJ", CanteenTable::Jidlo, ScopedTable::Open::Shared);
  TField& id = jidlo->FieldByName("ID");
  TField& mesic = jidlo->FieldByName("MESIC");
  TField& kind = jidlo->FieldByName("JIDLO");
  TField& zrusen = jidlo->FieldByName("ZRUSEN");
  ProgressRun run(progress, jidlo->RecordCount());
  for (jidlo->First(); !jidlo->Eof(); jidlo->Next()) {
    progress.Step(jidlo->RecNo());
    // A row is skipped when its month is outside the range, when ZRUSEN is filled (the diner is
    // not registered), when its kind was not requested, or when its diner is not in the classes.
    // Every row that matches counts once in rows and adds all its working days to days, including
    // days that already held "X".
    auto month = daysByMonth.find(mesic.AsInteger());
    if (month == daysByMonth.end() || !IsBlank(zrusen.AsString()) || !kinds.count(Trim(kind.AsString())) ||
        !diners.count(id.AsInteger()))
      continue;
    jidlo->Edit();
    for (int day : month->second) jidlo->FieldByName(DayStateField(day)).SetAsString("X");
    jidlo->Post();
    ++result.rows;
    result.days += static_cast<int>(month->second.size());
  }
  return result;
}

// The delimiters keep days apart. Day 1 looks for "s1n", which "s11n" and "s21n" do not contain.
// Holiday uses "a" and "b" in the same way.
bool MonthDays::Weekend(int day) const {
  return dnyVikendu.find("s" + std::to_string(day) + "n") != std::string::npos;
}

bool MonthDays::Holiday(int day) const {
  return dnySvatku.find("a" + std::to_string(day) + "b") != std::string::npos;
}

// A holiday colour takes precedence over a weekend colour.
std::optional<int> MonthDays::Colour(int day) const {
  if (Holiday(day)) return kHolidayColour;
  if (Weekend(day)) return kWeekendColour;
  return std::nullopt;
}

// Builds the marker strings that Weekend and Holiday search. A month whose first weekend falls on
// the 4th and 5th starts dnyVikendu with "s4ns5n".
MonthDays BuildMonthDays(int month, int year, const HolidayDays& holidays) {
  MonthDays days;
  days.month = month;
  days.year = year;
  days.count = DaysInMonth(year, month);
  for (int day = 1; day <= days.count; ++day) {
    if (DayOfTheWeek(EncodeDate(year, month, day)) >= 6) days.dnyVikendu += "s" + std::to_string(day) + "n";
    if (holidays.count({day, month})) days.dnySvatku += "a" + std::to_string(day) + "b";
  }
  return days;
}

std::vector<ClassMonthRow> ReadClassMonth(TDsDatabase& database, const std::string& trida, int month,
                                          int pocetJidel) {
  struct Diner {
    int id;
    std::string jmeno;
    bool blokace;
  };
  std::vector<Diner> diners;
  std::unordered_set<int> ids;
  {
    ScopedTable zaci(database, "DbfZa", CanteenTable::Zaci, ScopedTable::Open::Shared);
    TField& id = zaci->FieldByName("ID");
    TField& jmeno = zaci->FieldByName("JMENO");
    TField& tridaField = zaci->FieldByName("TRIDA");
    TField& blokace = zaci->FieldByName("BLOKACE");
    // Class codes are compared trimmed. BLOKACE counts only when it is exactly "B" after trimming.
    const std::string wanted = Trim(trida);
    for (zaci->First(); !zaci->Eof(); zaci->Next()) {
      if (Trim(tridaField.AsString()) != wanted) continue;
      diners.push_back({id.AsInteger(), Trim(jmeno.AsString()), Trim(blokace.AsString()) == "B"});
      ids.insert(diners.back().id);
    }
  }
  // stable_sort keeps diners with the same name in table order.
  std::stable_sort(diners.begin(), diners.end(),
                   [](const Diner& a, const Diner& b) { return CompareCzech(a.jmeno, b.jmeno) < 0; });

  std::map<MonthRowKey, ClassMonthRow> monthRows;
  {
    ScopedTable jidlo(database, "DbfJ", CanteenTable::Jidlo, ScopedTable::Open::Shared);
    TField& id = jidlo->FieldByName("ID");
    TField& mesic = jidlo->FieldByName("MESIC");
    TField& kind = jidlo->FieldByName("JIDLO");
    TField& zrusen = jidlo->FieldByName("ZRUSEN");
    TField& sazba = jidlo->FieldByName("SAZBA");
    std::vector<TField*> den, code;
    for (int day = 1; day <= kMaxDays; ++day) {
      den.push_back(&jidlo->FieldByName(DayStateField(day)));
      code.push_back(&jidlo->FieldByName(DayOrderField(day)));
    }
    for (jidlo->First(); !jidlo->Eof(); jidlo->Next()) {
      if (mesic.AsInteger() != month || !ids.count(id.AsInteger())) continue;
      const MonthRowKey key{id.AsInteger(), Trim(kind.AsString())};
      // Only the first row for each diner and kind is used. A not-registered row with a zero SAZBA
      // is kept with id 0, so later rows with the same key are ignored too, and the kind then gets
      // no grid row.
      if (monthRows.count(key)) continue;
      ClassMonthRow row;
      row.id = key.first;
      row.notRegistered = !IsBlank(zrusen.AsString());
      // Not registered and nothing to pay: the kind gets no row at all.
      if (row.notRegistered && sazba.AsMoney().IsZero()) {
        row.id = 0;
        monthRows.emplace(key, std::move(row));
        continue;
      }
      for (int d = 0; d < kMaxDays; ++d) {
        row.den.push_back(Trim(den[d]->AsString()));
        row.jidlo.push_back(Trim(code[d]->AsString()));
      }
      monthRows.emplace(key, std::move(row));
    }
  }

  std::vector<ClassMonthRow> rows;
  // Output order is by diner name, then kind 1 to pocetJidel. Month rows of kinds above pocetJidel
  // are not shown.
  for (const Diner& diner : diners)
    for (int kind = 1; kind <= pocetJidel; ++kind) {
      auto found = monthRows.find({diner.id, std::to_string(kind)});
      if (found == monthRows.end() || found->second.id == 0) continue;
      ClassMonthRow row = found->second;
      row.jmeno = diner.jmeno;
      row.blokace = diner.blokace;
      row.kind = kind;
      rows.push_back(std::move(row));
    }
  return rows;
}

// Creates three heading rows. Column 0 holds the captions, and day d sits in column firstDayColumn
// + d − 1. Saturdays and Sundays are headed "So" and "Ne" with an empty month cell. Any other day
// shows its number over ".month", so the 4th of March shows "4" over ".3".
ClassDayCells::ClassDayCells(MonthDays days, int firstDayColumn)
    : days_(std::move(days)), firstDayColumn_(firstDayColumn) {
  const std::string monthText = "." + std::to_string(days_.month);
  cells_.assign(3, std::vector<std::string>(ColumnCount()));
  cells_[0][0] = " den";
  cells_[1][0] = Utf8ToCp1250(" měsíc");
  cells_[2][0] = Utf8ToCp1250("     oběd");
  for (int day = 1; day <= days_.count; ++day) {
    const int column = firstDayColumn_ + day - 1;
    const int weekday = DayOfTheWeek(EncodeDate(days_.year, days_.month, day));
    cells_[0][column] = weekday == 7 ? "Ne" : weekday == 6 ? "So" : std::to_string(day);
    cells_[1][column] = weekday >= 6 ? "" : monthText;
  }
}

// The first call clears the heading row "oběd" and returns it. Each later call appends a row and
// returns the last index.
int ClassDayCells::AddRow() {
  // The heading row "oběd" serves as the first data row.
  if (!filled_) {
    filled_ = true;
    cells_[kFirstDataRow].assign(ColumnCount(), "");
    return kFirstDataRow;
  }
  cells_.emplace_back(ColumnCount());
  return RowCount() - 1;
}

// With firstDayColumn 3, column 3 gives day 1 and column 2 gives 0. In a 30-day month, column 33
// also gives 0.
int ClassDayCells::DayOf(int column) const {
  const int day = column - firstDayColumn_ + 1;
  return day >= 1 && day <= days_.count ? day : 0;
}

std::optional<int> ClassDayCells::ColumnColour(int column) const {
  const int day = DayOf(column);
  return day ? days_.Colour(day) : std::nullopt;
}

// Columns are the name, the kind, the diner id (with "0" for a not-registered row, so toggling and
// saving skip it), and then one column per day. Day cells are shown in lower case, while Loaded
// remembers the stored text for the comparison in SaveClassGrid.
ClassDayCells BuildClassGrid(const MonthDays& days, const std::vector<ClassMonthRow>& rows) {
  ClassDayCells grid(days, 3);
  std::optional<std::string> previousName;
  for (const ClassMonthRow& data : rows) {
    const int r = grid.AddRow();
    // A name the row above already shows is left out: the diner's further kinds, and a namesake after him.
    std::string name;
    // Right-aligns a name in 30 characters; a longer name is not padded. A blocked diner's name is
    // left-aligned with " BLOKACE" added.
    if (previousName == data.jmeno) name = std::string(kNameWidth, ' ');
    else if (data.blokace) name = data.jmeno + " BLOKACE";
    else name = std::string(std::max(0, kNameWidth - static_cast<int>(data.jmeno.size())), ' ') + data.jmeno;
    previousName = data.jmeno;
    grid.SetCell(r, 0, name);
    grid.SetCell(r, 1, std::to_string(data.kind));
    grid.SetCell(r, 2, data.notRegistered ? "0" : std::to_string(data.id));
    for (int day = 1; day <= days.count; ++day) {
      grid.SetCell(r, day + 2, data.notRegistered ? kNotRegistered : Lower(data.den[day - 1]));
      if (!data.notRegistered) grid.Loaded().Remember(r, day + 2, data.den[day - 1]);
    }
  }
  return grid;
}

// A cell is refused when it is in a heading row, is not a day column, falls on a weekend or
// holiday, is in a row without a positive id, or is marked not registered. Any non-empty cell,
// such as a shown "x", becomes empty; an empty cell becomes "X".
bool ToggleClassGridCell(ClassDayCells& grid, int row, int column) {
  if (row < ClassDayCells::kFirstDataRow || row >= grid.RowCount()) return false;
  const int day = grid.DayOf(column);
  int id = 0;
  if (!day || grid.Days().Weekend(day) || grid.Days().Holiday(day) || !PositiveNumber(grid.Cell(row, 2), id))
    return false;
  const std::string& cell = grid.Cell(row, column);
  if (cell == kNotRegistered) return false;
  grid.SetCell(row, column, cell.empty() ? "X" : "");
  return true;
}

// The pending-diner refusal throws before JIDLO is opened, so nothing is written.
int SaveClassGrid(TDsDatabase& database, ClassDayCells& grid) {
  std::unordered_set<int> ids;
  for (int r = ClassDayCells::kFirstDataRow; r < grid.RowCount(); ++r)
    if (int id = 0; PositiveNumber(grid.Cell(r, 2), id)) ids.insert(id);
  // Nothing of a diner whose deletion or first save is still to be finished may change.
  if (const std::string refusal = PendingDinerRefusal(database, [&](int id) { return ids.count(id) > 0; });
      !refusal.empty())
    throw Exception(refusal + Utf8ToCp1250("\nOdhlášky třídy nebyly zapsány."));
  ScopedTable jidlo(database, "DbfJ", CanteenTable::Jidlo, ScopedTable::Open::Shared);
  const std::map<MonthRowKey, int> monthRows = IndexMonthRows(*jidlo, grid.Days().month, ids);
  int written = 0;
  for (int r = ClassDayCells::kFirstDataRow; r < grid.RowCount(); ++r) {
    int id = 0;
    // A row whose month row is not in the index is skipped and not counted.
    if (!PositiveNumber(grid.Cell(r, 2), id)) continue;
    auto found = monthRows.find({id, Trim(grid.Cell(r, 1))});
    if (found == monthRows.end()) continue;
    std::vector<std::pair<int, std::string>> changed;
    for (int day = 1; day <= grid.Days().count; ++day) {
      const int column = grid.FirstDayColumn() + day - 1;
      const std::string& cell = grid.Cell(r, column);
      // Shown cells go back to upper case, except "i", which is kept as it is. A shown "x" becomes
      // "X" and matches a loaded "X", so only real edits count as changes.
      std::string state = cell == "i" ? cell : Upper(cell);
      if (grid.Loaded().Changes(r, column, state)) changed.emplace_back(day, std::move(state));
    }
    if (!changed.empty()) {
      // All changed days of a row are written in one edit and one post.
      jidlo->SetRecNo(found->second);
      jidlo->Edit();
      for (const auto& [day, state] : changed) jidlo->FieldByName(DayStateField(day)).SetAsString(state);
      jidlo->Post();
      // Recorded only after the post, so saving again writes nothing and a failed post leaves the
      // changes pending.
      for (const auto& [day, state] : changed) grid.Loaded().Remember(r, grid.FirstDayColumn() + day - 1, state);
    }
    // Counts every row found in the index, including rows with no change.
    ++written;
  }
  return written;
}

// Day columns start at 1. Kinds 2 and up get their number after the name and never " BLOKACE".
ClassDayCells BuildOverviewGrid(const MonthDays& days, const std::vector<ClassMonthRow>& rows, bool orderCodes) {
  ClassDayCells grid(days, 1);
  for (const ClassMonthRow& data : rows) {
    const int r = grid.AddRow();
    if (data.kind >= 2) grid.SetCell(r, 0, data.jmeno + " " + std::to_string(data.kind));
    else grid.SetCell(r, 0, data.blokace ? data.jmeno + " BLOKACE" : data.jmeno);
    for (int day = 1; day <= days.count; ++day) {
      std::string cell;
      // With orderCodes, a day with no state shows that day's order code instead.
      if (data.notRegistered) cell = kNotRegistered;
      else if (orderCodes && data.den[day - 1].empty()) cell = data.jidlo[day - 1];
      else cell = data.den[day - 1];
      grid.SetCell(r, day, cell);
    }
  }
  return grid;
}

// The checks run in order: server changes not yet received, then data sent but not yet read back,
// then the time window.
std::string ServerRefusal(const SchoolServerState& state, TDateTime now) {
  if (state.precteno < state.poslzmena) return Utf8ToCp1250("Na serveru jsou změny, proveďte příjem dat.");
  if (state.precteno < state.zapsano) return Utf8ToCp1250("Bylo odesláno na server, proveďte příjem dat.");
  int hour = 0, minute = 0, second = 0, msec = 0;
  DecodeTime(now, hour, minute, second, msec);
  char time[8];
  // Zero-padded "hh:nn" compares correctly as text, and both ends are included. With a window of
  // "07:00" to "13:30", 13:30 passes and 13:31 is refused.
  std::snprintf(time, sizeof time, "%02d:%02d", hour, minute);
  // Compared as text, as the server keeps "hh:nn".
  if (state.stopOd <= time && std::string(time) <= state.stopDo) return "";
  return Utf8ToCp1250("Nelze! Pouze v čase od ") + state.stopOd + " do " + state.stopDo;
}

std::string ClassGridSaveRefusal(const std::filesystem::path& markerFile, const std::string& schoolKeyText,
                                 WebQuery& query, TDateTime now) {
  // A terminal marker file refuses the save before the school key is looked at. With the key off,
  // the web is not queried.
  if (TerminalMarkerExists(markerFile)) return kMsgNotReceived;
  switch (SchoolKey::Check(schoolKeyText)) {
    case SchoolKeyStatus::Off:
      return "";
    case SchoolKeyStatus::Invalid:
      // Without a valid key nobody can tell whether the web holds changes of these days.
      return InvalidSchoolKeyMessage(schoolKeyText);
    case SchoolKeyStatus::Valid:
      break;
  }
  const SchoolKey key = *SchoolKey::From(schoolKeyText);
  query.Close();
  query.Clear();
  // The query is closed and cleared before the new SQL, and the school's row is chosen by the
  // digits of the key.
  query.Add("select * from skola WHERE ICO=" + SqlValues::QuotedDigits(key.Digits()) + ";");
  query.Open();
  SchoolServerState state{query.GetAsDateTime("precteno"), query.GetAsDateTime("poslzmena"),
                          query.GetAsDateTime("ZAPSANO"), query.GetAsString("stop_od"),
                          query.GetAsString("stop_do")};
  query.Close();
  return ServerRefusal(state, now);
}

std::string ClassGridNotWrittenNote() {
  return Utf8ToCp1250("Odhlášky nebyly zapsány. Změny zůstávají v tabulce a lze je zapsat znovu.");
}

std::string ClassGridCloseQuestion() {
  return Utf8ToCp1250("Změny v tabulce nebyly zapsány. Zavřít okno bez zapsání?");
}

// Gives one character per day: 'n' for Sunday, 's' for Saturday, and otherwise the last digit of
// the day. A month starting on a Monday begins "12345sn89012sn".
std::string OverviewDayString(int month, int year) {
  std::string days;
  for (int day = 1; day <= DaysInMonth(year, month); ++day) {
    const int weekday = DayOfTheWeek(EncodeDate(year, month, day));
    days += weekday == 7 ? 'n' : weekday == 6 ? 's' : static_cast<char>('0' + day % 10);
  }
  return days;
}

ClassOverviewCalculation& ClassOverviewCalculator() {
  // Created on first call and shared by every caller afterwards.
  static ClassOverviewCalculation calculation;
  return calculation;
}

void SetUpOverviewReport(TSestava& report, TDataSet& disketa, const std::string& dayString) {
  report.SetDataSet(&disketa);
  report.SetTemplateName(kOverviewTemplate);
  // Cleared first, so the day string is the report's only parameter.
  report.ClearParameters();
  report.AddParameter(dayString);
}

}  // namespace jidelna
