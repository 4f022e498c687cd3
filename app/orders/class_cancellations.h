#pragma once
// Meals of whole classes: the class-wide cancellation over a range of days, the class grid of one month
// (edited day by day and written back), the class overview and the day string of its print, and what
// refuses them: the terminals' fourteen days and the web server's state. No widgets here; the three
// windows (tfodhltridy.h, tfodhltrsez.h, tfprehledtr.h) read their controls and call these.
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "app/orders/diner_orders_grid.h"
#include "app/orders/loaded_days.h"
#include "dbf/datetime.h"

namespace jidelna {

class Progress;
class TDataSet;
class TDsDatabase;
class TSestava;
class WebQuery;
struct MarkerReading;

// Caption of the message boxes of the cancellation windows (cp1250).
inline constexpr const char* kClassCaption = "Odhl\xE1\x9Aka t\xF8\xED" "dy";
inline constexpr const char* kOverviewTemplate = "prehled.pts";

// The class codes of a comma list ("11,2B"), each trimmed; empty entries are dropped.
std::vector<std::string> SplitClasses(const std::string& list);

// Whether the date's year is the one the school year skolniRokOd/skolniRokOd+1 gives its month.
bool DateInSchoolYear(TDateTime date, int skolniRokOd);

// ---- Refusals by the terminals' fourteen days (the marker's Monday M) ----------------------------------

// A class-wide range is refused when any of its days lies in M..M+14 (a range that encloses those days
// too). A damaged marker refuses every range. "" when the range may be written.
std::string RangeTerminalRefusal(const MarkerReading& marker, TDateTime od, TDateTime doDne);
// The class grid refuses a month (of a calendar year) that holds M or M+13. "" when it may be edited.
std::string MonthTerminalRefusal(const MarkerReading& marker, int month, int year);

// ---- Class-wide cancellation ----------------------------------------------------------------------------

struct ClassCancellation {
  TDateTime od;
  TDateTime doDne;
  std::string classes;     // one class or a comma list
  std::vector<int> kinds;  // the ticked meal kinds
  int skolniRokOd = 0;
};

// Why the cancellation must not run (cp1250) and which date edit takes the focus (1 or 2; 0 none).
struct ClassRefusal {
  std::string text;
  int focusDate = 0;
};

// The checks before the run, in order: both dates in the school year, the second not before the first,
// a class and a meal kind chosen, the terminals' days. nullopt when it may run.
std::optional<ClassRefusal> CheckClassCancellation(const ClassCancellation& request, const MarkerReading& marker);

struct ClassCancellationResult {
  int rows = 0;  // month rows written
  int days = 0;  // day states set to "X"
};

// Writes "X" into the day states of every working day of the range (no Saturday, Sunday or holiday) in
// the registered month rows of the chosen kinds of every diner of the chosen classes, whatever the day
// held. One pass over JIDLO.DBF; progress runs over its records.
ClassCancellationResult CancelClasses(TDsDatabase& database, const ClassCancellation& request, Progress& progress);

// ---- Day columns of a month -----------------------------------------------------------------------------

struct MonthDays {
  int month = 0;
  int year = 0;
  int count = 0;             // days of the month
  std::string dnyVikendu;    // "s6ns7n..." for every Saturday and Sunday
  std::string dnySvatku;     // "a28b..." for every holiday

  bool Weekend(int day) const;
  bool Holiday(int day) const;
  // The background of a whole day column; a holiday on a weekend takes the holiday colour.
  std::optional<int> Colour(int day) const;
};
MonthDays BuildMonthDays(int month, int year, const HolidayDays& holidays);

// ---- The month rows of a class ---------------------------------------------------------------------------

struct ClassMonthRow {
  int id = 0;
  std::string jmeno;  // trimmed
  bool blokace = false;
  int kind = 1;
  bool notRegistered = false;  // ZRUSEN not blank
  std::vector<std::string> den;    // DEN1..DEN31, trimmed
  std::vector<std::string> jidlo;  // JIDLO1..JIDLO31, trimmed
};

// The diners of the class in Czech name order (file order among equal names), each with its month rows of
// kinds 1..pocetJidel. A kind whose row is not registered and has price 0, or that has no row, is left
// out. ZACI.DBF and JIDLO.DBF are each read once.
std::vector<ClassMonthRow> ReadClassMonth(TDsDatabase& database, const std::string& trida, int month,
                                          int pocetJidel);

// ---- The two grids --------------------------------------------------------------------------------------

// A class's month as a string grid: rows 0 and 1 the day headings, label columns before the day columns.
class ClassDayCells {
 public:
  static constexpr int kFirstDataRow = 2;

  ClassDayCells(MonthDays days, int firstDayColumn);

  const MonthDays& Days() const { return days_; }
  int FirstDayColumn() const { return firstDayColumn_; }
  int RowCount() const { return static_cast<int>(cells_.size()); }
  int ColumnCount() const { return firstDayColumn_ + days_.count; }
  const std::string& Cell(int row, int column) const { return cells_.at(row).at(column); }
  void SetCell(int row, int column, const std::string& text) { cells_.at(row).at(column) = text; }
  // The day states behind the class grid's day cells as loaded or last saved.
  LoadedDays& Loaded() { return loaded_; }
  const LoadedDays& Loaded() const { return loaded_; }
  // A new row at the end, all cells empty; its index.
  int AddRow();
  // The day of a column; 0 for a label column.
  int DayOf(int column) const;
  std::optional<int> ColumnColour(int column) const;

 private:
  MonthDays days_;
  int firstDayColumn_;
  std::vector<std::vector<std::string>> cells_;
  LoadedDays loaded_;
  bool filled_ = false;  // row 2 holds data (until then the heading "oběd")
};

// The class grid: column 0 the name (right-aligned in 30 characters, " BLOKACE" after a blocked diner's,
// blank on the diner's further kinds), column 1 the kind, column 2 the diner number ("0" for a month the
// diner is not registered in), day n in column n + 2: "-z-" or the day state in lower case.
ClassDayCells BuildClassGrid(const MonthDays& days, const std::vector<ClassMonthRow>& rows);
// A double click: on a data row's day cell that is no weekend, holiday or "-z-", a state becomes empty
// and an empty cell "X". True when the cell changed.
bool ToggleClassGridCell(ClassDayCells& grid, int row, int column);
// Writes the day cells of the rows with a diner number into DEN<day> of the grid's month rows: in upper
// case, but "i" (a web cancellation) as it is, an empty cell blank; a day whose field would not change from
// what the grid loaded is left as the table holds it now. The grid remembers what it wrote. Returns the
// rows saved. Throws Exception, before anything is written, when a diner of the grid is pending
// (app/diners/diner_card.h).
int SaveClassGrid(TDsDatabase& database, ClassDayCells& grid);

// The overview: column 0 the name (" BLOKACE" after a blocked diner's) on kind 1, "name k" on kind k,
// day n in column n: "-z-", the order code where the day state is blank and orderCodes is set, else the
// day state as stored.
ClassDayCells BuildOverviewGrid(const MonthDays& days, const std::vector<ClassMonthRow>& rows, bool orderCodes);

// ---- Saving the class grid: the terminals and the web server ---------------------------------------------

// The school's row on the web server as the save checks it.
struct SchoolServerState {
  TDateTime precteno;
  TDateTime poslzmena;
  TDateTime zapsano;
  std::string stopOd;
  std::string stopDo;
};
// "" when the grid may be saved at `now`: every change made on the web and every upload has been
// received, and "hh:nn" of now lies within stopOd..stopDo compared as text.
std::string ServerRefusal(const SchoolServerState& state, TDateTime now);
// Why the class grid must not be saved now (cp1250), "" when it may: the marker file exists, the school key
// is not valid, or the server refuses (ServerRefusal). With no school key the server is not asked.
// An unreachable server throws WebConnectError, a failing query WebSqlError.
std::string ClassGridSaveRefusal(const std::filesystem::path& markerFile, const std::string& schoolKeyText,
                                 WebQuery& query, TDateTime now);
// Told after an error that ended a save before anything was written: the grid keeps the toggles (cp1250).
std::string ClassGridNotWrittenNote();
// Asked before the window closes while the grid holds toggles not written (cp1250).
std::string ClassGridCloseQuestion();

// ---- The overview's print -------------------------------------------------------------------------------

// One character per day: "n" Sunday, "s" Saturday, else the day number's last digit.
std::string OverviewDayString(int month, int year);

// What the calculation (mode 300) is asked for before the overview prints.
struct ClassOverviewRequest {
  std::string classes;  // one class or a comma list
  int month = 0;
  int year = 0;
  bool orderCodes = false;  // "odebrané jídlo"
};
// Fills DISKETA.DBF for the overview through the calculation window; the billing library installs it at
// start-up. Empty until then.
using ClassOverviewCalculation = std::function<void(const ClassOverviewRequest&)>;
ClassOverviewCalculation& ClassOverviewCalculator();

// The report over the open feed: template prehled.pts, the day string as its one parameter line.
void SetUpOverviewReport(TSestava& report, TDataSet& disketa, const std::string& dayString);

}  // namespace jidelna
