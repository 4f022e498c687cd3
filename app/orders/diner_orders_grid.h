#pragma once
// The per-diner order grid as text: its day columns (from the first of a month, or from the Monday of the
// current week while the terminals hold their fourteen days), its rows of day states and order codes, the
// locked weekend and holiday columns and what a double click or a chosen order code does to a cell.
// No tables and no widgets here; the dialog shows the cells and the colours, diner_orders.h fills and
// writes them.
#include <optional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "app/orders/loaded_days.h"
#include "app/text/czech_calendar.h"
#include "dbf/datetime.h"

namespace jidelna {

// Holidays as (day, month), valid in every year.
using HolidayDays = std::set<std::pair<int, int>>;

enum class GridLayout {
  Terminal,   // meal kind 1 as two rows: day state and order code
  MultiKind,  // one row of day states per meal kind
};

inline constexpr int kMaxDayColumns = 36;
// The day state of a month in which the diner is not registered.
inline constexpr const char* kNotRegistered = "-z-";
// The order codes offered for a terminal-layout code cell, in the list's order.
const std::vector<std::string>& OrderCodeChoices();

struct DayColumn {
  TDateTime day;
  // Days of another school year have no month row in this data directory: shown locked, never stored.
  bool inSchoolYear = true;
};

struct DayColumns {
  TDateTime start;
  int mesicOd = 0;  // month of the first column
  int mesicDo = 0;  // month of the 14th
  std::vector<DayColumn> days;  // column c is days[c - 1]
  // "a" + c + "b" for every holiday column, "s" + c + "n" for every Saturday and Sunday column; the letters
  // keep column 1 from matching column 11.
  std::string seznamSvatku;
  std::string seznamVikendu;

  int Count() const { return static_cast<int>(days.size()); }
  const DayColumn& Column(int c) const { return days.at(c - 1); }
  bool Holiday(int c) const;
  bool Weekend(int c) const;
};

// The first day column: the Monday of today's week in terminal mode, otherwise the first day of the month
// in the school year skolniRokOd/skolniRokOd+1.
TDateTime GridStart(bool rezimTerminalu, TDateTime today, int month, int skolniRokOd);
// The day columns of both layouts (the terminal layout's DniP; DniP2 of the multi-kind layout differs only
// in the grid's height, which the dialog sets): up to 36 days from start; after the 14th the columns stop
// at the first day of a month other than that of the 14th. From the first of a month that gives exactly
// the month's days.
DayColumns DniP(TDateTime start, const HolidayDays& holidays, int skolniRokOd);
// "10", or "10 , 11" when the columns reach into the next month.
std::string MonthLabel(const DayColumns& columns);

class OrderGrid {
 public:
  // Terminal layout: rows " den", " měsíc", "     oběd", " terminál". Multi-kind layout: the two header
  // rows and one row per meal name. Cells of the meal rows start blank (" ").
  OrderGrid(GridLayout layout, DayColumns columns, const std::vector<std::string>& mealNames = {});

  GridLayout Layout() const { return layout_; }
  const DayColumns& Columns() const { return columns_; }
  int RowCount() const { return static_cast<int>(cells_.size()); }
  int ColumnCount() const { return columns_.Count() + 1; }
  // Meal rows start at row 2; the terminal layout's code row is 3.
  static constexpr int kFirstMealRow = 2;
  static constexpr int kCodeRow = 3;

  const std::string& Cell(int row, int column) const { return cells_.at(row).at(column); }
  void SetCell(int row, int column, const std::string& text) { cells_.at(row).at(column) = text; }
  // The fields behind the meal rows' cells as the load read them.
  LoadedDays& Loaded() { return loaded_; }
  const LoadedDays& Loaded() const { return loaded_; }

  // Weekends and holidays: blank below the headers and never toggled.
  bool Locked(int column) const;
  // The background of a whole day column; a holiday on a weekend is a holiday.
  std::optional<int> ColumnColour(int column) const;

  // A double click: "X" becomes " ", anything else "X". Nothing happens on a locked column, a "-z-"
  // cell, the header rows, the terminal layout's code row, or (with kindOneReadOnly, the box for meal
  // kind 2 ticked) the multi-kind layout's row of meal kind 1. True when the cell changed.
  bool Toggle(int row, int column, bool kindOneReadOnly);
  // Whether the order-code list may be placed over the cell: terminal layout, code row, columns 1 to 31.
  bool TakesOrderCode(int row, int column) const;
  // The chosen code into such a cell; false for any other cell.
  bool SetOrderCode(int row, int column, const std::string& code);

 private:
  GridLayout layout_;
  DayColumns columns_;
  std::vector<std::vector<std::string>> cells_;
  LoadedDays loaded_;
};

}  // namespace jidelna
