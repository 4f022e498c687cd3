/*
 * Builds the day columns and the text cells of the order grid, and decides what a double click or
 * a chosen order code may change in a cell. DniP walks days from the start date and records the
 * weekend and holiday columns as marker strings. Holiday and Weekend search those strings. The
 * OrderGrid constructor labels the rows and fills the two header rows from the days. Locked,
 * ColumnColour, Toggle and SetOrderCode all consult the same markers.
 */
#include "app/orders/diner_orders_grid.h"

#include "app/terminal/terminal_exchange.h"
#include "app/terminal/terminal_protocol.h"
#include "app/settings/tables.h"

namespace jidelna {

const std::vector<std::string>& OrderCodeChoices() {
  static const std::vector<std::string> codes{"A", "D", "1", "B", "E", "2", "C", "F", "3", "0"};
  return codes;
}

TDateTime GridStart(bool rezimTerminalu, TDateTime today, int month, int skolniRokOd) {
  // Terminal mode ignores month and skolniRokOd and starts on the Monday of today's week.
  if (rezimTerminalu) return oknoTerminalu::OfWeek(today).pondeli;
  return EncodeDate(YearOfMonth(month, skolniRokOd), month, 1);
}

bool DayColumns::Holiday(int c) const {
  return seznamSvatku.find("a" + std::to_string(c) + "b") != std::string::npos;
}

bool DayColumns::Weekend(int c) const {
  return seznamVikendu.find("s" + std::to_string(c) + "n") != std::string::npos;
}

DayColumns DniP(TDateTime start, const HolidayDays& holidays, int skolniRokOd) {
  DayColumns columns;
  columns.start = DateOf(start);
  columns.mesicOd = DecodeDate(columns.start).month;
  columns.mesicDo = DecodeDate(IncDay(columns.start, 13)).month;
  for (int c = 1; c <= kMaxDayColumns; ++c) {
    const TDateTime day = IncDay(columns.start, c - 1);
    const DateParts date = DecodeDate(day);
    // From the 1st of a 30-day month, column 31 is the next month's 1st and breaks the loop,
    // leaving 30 columns. From the 27th of a 31-day month, column 14 lies in the next month, which
    // fills columns 6 onward until the following month starts or column 36 is reached.
    if (c > 14 && date.month != columns.mesicDo) break;
    DayColumn column;
    column.day = day;
    // DayOfTheWeek values 6 and 7 are the weekend columns, shown in the headers as "So" and "Ne".
    if (DayOfTheWeek(day) >= 6) columns.seznamVikendu += "s" + std::to_string(c) + "n";
    if (holidays.count({date.day, date.month}) > 0) columns.seznamSvatku += "a" + std::to_string(c) + "b";
    column.inSchoolYear = InSchoolYear(day, skolniRokOd);
    columns.days.push_back(column);
  }
  return columns;
}

std::string MonthLabel(const DayColumns& columns) {
  std::string label = std::to_string(columns.mesicOd);
  if (columns.mesicDo != columns.mesicOd) label += " , " + std::to_string(columns.mesicDo);
  return label;
}

OrderGrid::OrderGrid(GridLayout layout, DayColumns columns, const std::vector<std::string>& mealNames)
    : layout_(layout), columns_(std::move(columns)) {
  std::vector<std::string> labels{" den", " m\xECs\xED" "c"};
  if (layout_ == GridLayout::Terminal) {
    labels.push_back("     ob\xEC" "d");
    labels.push_back(" termin\xE1l");
  } else {
    labels.insert(labels.end(), mealNames.begin(), mealNames.end());
  }
  // Every cell starts as " "; column 0 then takes the row labels.
  cells_.assign(labels.size(), std::vector<std::string>(ColumnCount(), " "));
  for (size_t row = 0; row < labels.size(); ++row) cells_[row][0] = labels[row];
  for (int c = 1; c < ColumnCount(); ++c) {
    const TDateTime day = columns_.Column(c).day;
    const DateParts date = DecodeDate(day);
    const int weekday = DayOfTheWeek(day);
    cells_[0][c] = weekday == 7 ? "Ne" : weekday == 6 ? "So" : std::to_string(date.day);
    // A weekend column leaves row 1 empty under its day name. Any other day shows its number over
    // ".month", e.g. "5" over ".10".
    cells_[1][c] = weekday >= 6 ? "" : "." + std::to_string(date.month);
  }
}

bool OrderGrid::Locked(int column) const {
  // Column 0 and columns out of range count as locked, so Toggle leaves them alone.
  if (column < 1 || column >= ColumnCount()) return true;
  return columns_.Weekend(column) || columns_.Holiday(column);
}

std::optional<int> OrderGrid::ColumnColour(int column) const {
  if (column < 1 || column >= ColumnCount()) return std::nullopt;
  if (columns_.Holiday(column)) return kHolidayColour;
  if (columns_.Weekend(column)) return kWeekendColour;
  return std::nullopt;
}

bool OrderGrid::Toggle(int row, int column, bool kindOneReadOnly) {
  if (row < kFirstMealRow || row >= RowCount() || Locked(column)) return false;
  if (layout_ == GridLayout::Terminal && row != kFirstMealRow) return false;
  if (layout_ == GridLayout::MultiKind && kindOneReadOnly && row == kFirstMealRow) return false;
  std::string& cell = cells_[row][column];
  if (cell == kNotRegistered) return false;
  cell = cell == "X" ? " " : "X";
  return true;
}

bool OrderGrid::TakesOrderCode(int row, int column) const {
  // A column above 31 never takes a code, even when the grid has one (up to 36 columns).
  return layout_ == GridLayout::Terminal && row == kCodeRow && column >= 1 && column <= 31 && column < ColumnCount();
}

bool OrderGrid::SetOrderCode(int row, int column, const std::string& code) {
  if (!TakesOrderCode(row, column)) return false;
  // The code is stored as given; nothing checks it against OrderCodeChoices.
  cells_[row][column] = code;
  return true;
}

}  // namespace jidelna
