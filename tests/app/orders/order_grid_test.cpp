// The grid as text: which days become columns, which are locked and painted, and what a double click or a
// chosen order code does to a cell.
#include <gtest/gtest.h>

#include "app/orders/diner_orders_grid.h"

namespace jidelna {
namespace {

// Day 29 October falls in the week starting Monday 26 October, so the grid starts there; in
// terminal mode the month argument 3 plays no part. Columns 26–31 October (6) plus 1–30 November
// (30) give 36.
TEST(OrderGridColumns, InTerminalModeTheyRunFromMondayToTheEndOfTheFourteenthDaysMonth) {
  // Thursday 29 October 2026 with a holiday on 28 October and one on Saturday 7 November.
  const HolidayDays holidays{{28, 10}, {7, 11}};
  const TDateTime start = GridStart(true, EncodeDateTime(2026, 10, 29, 10, 30, 0), 3, 2026);
  EXPECT_EQ(start, EncodeDate(2026, 10, 26));
  const DayColumns columns = DniP(start, holidays, 2026);
  ASSERT_EQ(columns.Count(), 36);
  EXPECT_EQ(columns.Column(36).day, EncodeDate(2026, 11, 30));
  EXPECT_EQ(columns.mesicOd, 10);
  EXPECT_EQ(columns.mesicDo, 11);
  EXPECT_EQ(MonthLabel(columns), "10 , 11");

  // The holiday list holds an "a<column>b" entry per holiday column (3 is 28 October, 13 is 7
  // November). The weekend list holds an "s<column>n" entry per weekend column and still includes
  // column 13.
  EXPECT_EQ(columns.seznamSvatku, "a3ba13b");
  EXPECT_EQ(columns.seznamVikendu, "s6ns7ns13ns14ns20ns21ns27ns28ns34ns35n");

  OrderGrid grid(GridLayout::Terminal, columns);
  EXPECT_EQ(grid.RowCount(), 4);
  // One column per day plus the label column 0.
  EXPECT_EQ(grid.ColumnCount(), 37);
  const std::vector<std::string> labels{" den", " m\xECs\xED" "c", "     ob\xEC" "d", " termin\xE1l"};
  for (int row = 0; row < 4; ++row) EXPECT_EQ(grid.Cell(row, 0), labels[row]) << row;
  // Weekday columns show the day number and, at the first column and the first weekday of a month,
  // the month. Column 8 is Monday 2 November, since column 7 is Sunday 1 November. Weekend columns
  // show So/Ne, and Saturday 31 October leaves the month row empty.
  EXPECT_EQ(grid.Cell(0, 1), "26");
  EXPECT_EQ(grid.Cell(1, 1), ".10");
  EXPECT_EQ(grid.Cell(0, 6), "So");
  EXPECT_EQ(grid.Cell(0, 7), "Ne");
  EXPECT_EQ(grid.Cell(1, 6), "");
  EXPECT_EQ(grid.Cell(0, 8), "2");
  EXPECT_EQ(grid.Cell(1, 8), ".11");
  for (int c : {6, 7, 14, 20, 21, 27, 28, 34, 35}) EXPECT_EQ(grid.ColumnColour(c), kWeekendColour) << c;
  EXPECT_EQ(grid.ColumnColour(3), kHolidayColour);   // 28 October
  // Column 13 is also listed as a weekend, but the holiday colour wins.
  EXPECT_EQ(grid.ColumnColour(13), kHolidayColour);  // a holiday on a Saturday is a holiday
  EXPECT_EQ(grid.ColumnColour(4), std::nullopt);
  // Holidays and weekends are locked; Thursday 29 October (column 4) is not.
  for (int c : {3, 6, 7, 13}) EXPECT_TRUE(grid.Locked(c)) << c;
  EXPECT_FALSE(grid.Locked(4));
}

// Months from 9 on belong to firstYear and the rest to the following year. So February with 2026
// is February 2027 (28 days), and with 2027 it is leap February 2028 (29 days).
TEST(OrderGridColumns, FromTheFirstOfAMonthTheyHoldExactlyItsDays) {
  struct Case {
    int month;
    int firstYear;
    int days;
  } cases[] = {{2, 2026, 28}, {2, 2027, 29}, {9, 2026, 30}, {10, 2026, 31}, {8, 2026, 31}};
  for (const Case& c : cases) {
    const DayColumns columns =
        DniP(GridStart(false, EncodeDate(2026, 10, 29), c.month, c.firstYear), {}, c.firstYear);
    EXPECT_EQ(columns.Count(), c.days) << c.month << "/" << c.firstYear;
    EXPECT_EQ(MonthLabel(columns), std::to_string(c.month));
    EXPECT_EQ(DecodeDate(columns.start).year, c.month >= 9 ? c.firstYear : c.firstYear + 1);
  }
}

// 26 August 2027 rounds back to Monday 23 August. Column 9 is 23 + 8 = 31 August, the last day of
// the 2026 school year.
TEST(OrderGridColumns, DaysOfTheNextSchoolYearAreMarked) {
  // Thursday 26 August 2027: the columns run into September of the next school year.
  const DayColumns columns = DniP(GridStart(true, EncodeDate(2027, 8, 26), 8, 2026), {}, 2026);
  EXPECT_EQ(columns.Column(1).day, EncodeDate(2027, 8, 23));
  EXPECT_TRUE(columns.Column(9).inSchoolYear);    // 31 August
  EXPECT_FALSE(columns.Column(10).inSchoolYear);  // 1 September
}

class OrderGridToggle : public testing::Test {
 protected:
  // Monday 2 November 2026 with a holiday on Tuesday 17 November.
  DayColumns November() { return DniP(EncodeDate(2026, 11, 1), {{17, 11}}, 2026); }
};

TEST_F(OrderGridToggle, ACancelledStateBecomesXAndXBecomesBlank) {
  OrderGrid grid(GridLayout::MultiKind, November(), {"Jidlo 1", "Jidlo 2"});
  EXPECT_EQ(grid.RowCount(), 4);
  EXPECT_EQ(grid.Cell(2, 0), "Jidlo 1");
  struct Case {
    const char* before;
    const char* after;
  } cases[] = {{" ", "X"}, {"X", " "}, {"T", "X"}, {"i", "X"}, {"S", "X"}};
  for (const Case& c : cases) {
    grid.SetCell(3, 2, c.before);
    EXPECT_TRUE(grid.Toggle(3, 2, false));
    EXPECT_EQ(grid.Cell(3, 2), c.after) << c.before;
  }
}

TEST_F(OrderGridToggle, LockedCellsAndRowsStayAsTheyAre) {
  OrderGrid multi(GridLayout::MultiKind, November(), {"Jidlo 1", "Jidlo 2"});
  multi.SetCell(2, 3, kNotRegistered);
  struct Case {
    const char* name;
    OrderGrid& grid;
    int row, column;
    bool kindOneReadOnly;
  } cases[] = {
      {"Sunday 1 November", multi, 2, 1, false},
      {"holiday 17 November", multi, 2, 17, false},
      {"not registered", multi, 2, 3, false},
      {"header row", multi, 1, 2, false},
      {"label column", multi, 2, 0, false},
      {"meal kind 1 while the box of kind 2 is ticked", multi, 2, 2, true},
  };
  for (const Case& c : cases) {
    const std::string before = c.grid.Cell(c.row, c.column);
    EXPECT_FALSE(c.grid.Toggle(c.row, c.column, c.kindOneReadOnly)) << c.name;
    EXPECT_EQ(c.grid.Cell(c.row, c.column), before) << c.name;
  }
  // The ticked box locks only the first kind's row.
  EXPECT_TRUE(multi.Toggle(3, 2, true));  // kind 2 toggles with the box ticked

  OrderGrid terminal(GridLayout::Terminal, November());
  // In the terminal layout only the meal row toggles; the code row takes order codes instead.
  EXPECT_FALSE(terminal.Toggle(OrderGrid::kCodeRow, 2, false));
  EXPECT_TRUE(terminal.Toggle(OrderGrid::kFirstMealRow, 2, false));
}

TEST_F(OrderGridToggle, OrderCodesAreChosenOnlyForTheTerminalCodeRowUpToColumn31) {
  // Of the 36 columns, only columns 1–31 (up to 25 November) take a code, and only in the code
  // row.
  OrderGrid terminal(GridLayout::Terminal, DniP(EncodeDate(2026, 10, 26), {}, 2026));
  EXPECT_TRUE(terminal.SetOrderCode(OrderGrid::kCodeRow, 31, "B"));
  EXPECT_EQ(terminal.Cell(OrderGrid::kCodeRow, 31), "B");
  EXPECT_FALSE(terminal.TakesOrderCode(OrderGrid::kCodeRow, 32));
  EXPECT_FALSE(terminal.TakesOrderCode(OrderGrid::kFirstMealRow, 2));
  OrderGrid multi(GridLayout::MultiKind, November(), {"Jidlo 1", "Jidlo 2"});
  EXPECT_FALSE(multi.SetOrderCode(3, 2, "A"));
  // The choices come in this fixed order with "0" last.
  EXPECT_EQ(OrderCodeChoices(), (std::vector<std::string>{"A", "D", "1", "B", "E", "2", "C", "F", "3", "0"}));
}

}  // namespace
}  // namespace jidelna
