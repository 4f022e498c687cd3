// The holiday list: sorted each time it opens, rows that name no day of the year are refused, and
// "Kontrola dne" blanks exactly the holiday's day in that month's order rows.
#include "app/masterdata/tfsvatky.h"

#include <QApplication>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

#include "app/masterdata/holidays.h"
#include "platform/progress.h"
#include "platform/data_controls/db_grid.h"
#include "platform/data_controls/db_navigator.h"
#include "tests/app/masterdata/masterdata_fixture.h"
#include "tests/platform/data_controls/typing.h"

namespace jidelna {
namespace {

class TFsvatkyTest : public MasterDataTest {
 protected:
  // Two diners' October and November rows, days 27-29 cancelled with an order code.
  void AddOrderRows() {
    TDsDbfTable jidlo;
    Configure(jidlo, CanteenTable::Jidlo);
    jidlo.Open();
    for (int id : {1, 2})
      for (int month : {10, 11}) {
        jidlo.Append();
        jidlo.FieldByName("ID").SetAsInteger(id);
        jidlo.FieldByName("MESIC").SetAsInteger(month);
        jidlo.FieldByName("JIDLO").SetAsString("1");
        for (int day = 27; day <= 29; ++day) {
          jidlo.FieldByName(DayStateField(day)).SetAsString("X");
          jidlo.FieldByName(DayOrderField(day)).SetAsString(std::to_string(id));
        }
        jidlo.Post();
      }
  }
  // Every field of every row of JIDLO.DBF.
  std::vector<std::vector<std::string>> OrderRows() {
    TDsDbfTable jidlo;
    Configure(jidlo, CanteenTable::Jidlo);
    jidlo.Open();
    std::vector<std::vector<std::string>> rows;
    for (jidlo.First(); !jidlo.Eof(); jidlo.Next()) {
      rows.emplace_back();
      for (int f = 0; f < jidlo.FieldCount(); ++f) rows.back().push_back(jidlo.Fields(f).AsString());
    }
    return rows;
  }
  std::unique_ptr<TFsvatky> Open() { return std::make_unique<TFsvatky>(database, scratch, query); }
  // Shown and active, as the office has it before clicking and typing.
  std::unique_ptr<TFsvatky> OpenActive() {
    auto window = Open();
    window->show();
    window->activateWindow();
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get(), 120000));  // at once, unless the machine is busy
    return window;
  }
};

TEST_F(TFsvatkyTest, HolidaysAreShownAndStoredByMonthThenDay) {
  AddHolidays({{24, 12}, {1, 1}, {28, 10}});
  auto window = Open();
  DbGridModel& grid = window->DBGrid1->Model();
  ASSERT_EQ(grid.rowCount(), 3);
  std::vector<std::string> shown;
  for (int row = 0; row < 3; ++row) shown.push_back(grid.CellText(row, 0) + "." + grid.CellText(row, 1) + ".");
  EXPECT_EQ(shown, (std::vector<std::string>{"1.1.", "28.10.", "24.12."}));
  EXPECT_EQ(window->width(), 235);
  EXPECT_EQ(window->height(), 535);
  window.reset();
  EXPECT_EQ(Column(CanteenTable::Svatky, "MESIC"), (std::vector<std::string>{"1", "10", "12"}));
}

TEST_F(TFsvatkyTest, KontrolaDneBlanksTheHolidayInThatMonthOnly) {
  AddHolidays({{28, 10}, {17, 11}});
  AddOrderRows();
  std::vector<std::vector<std::string>> expected = OrderRows();
  {
    TDsDbfTable jidlo;
    Configure(jidlo, CanteenTable::Jidlo);
    jidlo.Open();
    const int mesic = jidlo.FieldByName("MESIC").Index();
    const int den28 = jidlo.FieldByName("DEN28").Index();
    const int jidlo28 = jidlo.FieldByName("JIDLO28").Index();
    for (auto& row : expected)
      if (row[mesic] == "10") row[den28] = row[jidlo28] = "";
  }
  auto window = Open();
  window->DbfSv.First();  // 28.10.
  window->suiButton1->click();
  EXPECT_TRUE(messages.Shown().empty());
  EXPECT_FALSE(window->DbfJ.Active());
  EXPECT_TRUE(window->suiProgressBar1->isHidden());
  EXPECT_EQ(OrderRows(), expected);
}

TEST_F(TFsvatkyTest, ClearingReportsProgressOverTheRecordNumbers) {
  AddOrderRows();
  TDsDbfTable jidlo;
  Configure(jidlo, CanteenTable::Jidlo);
  RecordedProgress progress;
  EXPECT_EQ(ClearHolidayFromOrders(jidlo, 28, 11, progress), 2);
  EXPECT_EQ(progress.Maximum(), 4);
  EXPECT_EQ(progress.Positions(), (std::vector<int>{1, 2, 3, 4}));
  EXPECT_EQ(progress.EndedCount(), 1);
  EXPECT_THROW(ClearHolidayFromOrders(jidlo, 32, 11, progress), Exception);
  EXPECT_THROW(ClearHolidayFromOrders(jidlo, 31, 11, progress), Exception);
  EXPECT_FALSE(jidlo.Active());
}

TEST_F(TFsvatkyTest, ARowOutsideTheCalendarIsNotPosted) {
  struct Case {
    int day, month;
    bool stored;
  };
  auto window = Open();
  DbGridModel& grid = window->DBGrid1->Model();
  int stored = 0;
  for (const Case& c : {Case{0, 5, false}, Case{32, 1, false}, Case{15, 0, false}, Case{15, 13, false},
                        Case{30, 2, false}, Case{31, 2, false}, Case{31, 4, false}, Case{31, 11, false},
                        Case{31, 12, true}, Case{1, 1, true}, Case{29, 2, true}, Case{30, 4, true}}) {
    SCOPED_TRACE(std::to_string(c.day) + "." + std::to_string(c.month));
    messages.Clear();
    window->suiDBNavigator1->BtnClick(DbNavigator::nbInsert);
    const int row = grid.CurrentRow();
    grid.setData(grid.index(row, 0), QString::number(c.day));
    grid.setData(grid.index(row, 1), QString::number(c.month));
    window->suiDBNavigator1->BtnClick(DbNavigator::nbPost);
    if (c.stored) {
      EXPECT_TRUE(messages.Shown().empty());
      ++stored;
    } else {
      ASSERT_EQ(messages.Shown().size(), 1u);
      EXPECT_EQ(messages.Shown()[0].text, HolidayProblem(c.day, c.month));
      EXPECT_EQ(messages.Shown()[0].icon, MessageIcon::Stop);
      EXPECT_EQ(window->DbfSv.State(), dsInsert);
      window->suiDBNavigator1->BtnClick(DbNavigator::nbCancel);
    }
    EXPECT_EQ(window->DbfSv.RecordCount(), stored);
  }
  EXPECT_EQ(HolidayProblem(31, 4), U("Svátek 31.4. neexistuje: měsíc 4 má nejvýše 30 dní."));
}

// The month still in its cell's editor when Uložit is clicked is stored with the row (the navigator's
// buttons take no focus).
TEST_F(TFsvatkyTest, AMonthStillInItsCellIsStoredByUlozit) {
  auto window = Open();
  window->show();
  DbGridModel& grid = window->DBGrid1->Model();
  window->suiDBNavigator1->ButtonOf(DbNavigator::nbInsert)->click();
  const int row = grid.CurrentRow();
  ASSERT_TRUE(grid.setData(grid.index(row, 0), QString("28")));
  ASSERT_NE(test::TypeIntoCell(*window->DBGrid1, row, 1, "10"), nullptr);
  window->suiDBNavigator1->ButtonOf(DbNavigator::nbPost)->click();
  EXPECT_TRUE(messages.Texts().empty());
  window.reset();
  EXPECT_EQ(Column(CanteenTable::Svatky, "MESIC"), std::vector<std::string>{"10"});
}

// With a holiday in edit, a click on another holiday's month takes the digits typed next into that
// month; the days stay as they were.
TEST_F(TFsvatkyTest, DigitsTypedAfterAClickGoIntoTheCellClicked) {
  AddHolidays({{1, 1}, {1, 5}});
  auto window = OpenActive();
  ASSERT_TRUE(window->isActiveWindow());
  DbGrid& grid = *window->DBGrid1;
  test::ClickCell(grid, 1, 0);
  test::TypeAtFocus("3");
  test::ClickCell(grid, 0, 1);
  test::TypeAtFocus("6");
  test::PressAtFocus(Qt::Key_Return);
  window->suiDBNavigator1->ButtonOf(DbNavigator::nbPost)->click();
  EXPECT_TRUE(messages.Texts().empty());
  window.reset();
  EXPECT_EQ(Column(CanteenTable::Svatky, "DEN"), (std::vector<std::string>{"1", "3"}));
  EXPECT_EQ(Column(CanteenTable::Svatky, "MESIC"), (std::vector<std::string>{"6", "5"}));
}

// A click on another holiday while the one in edit names no day keeps that holiday, and the cursor goes to
// the field that is wrong, not to the column clicked: the digits typed next correct it.
TEST_F(TFsvatkyTest, ARefusedHolidayKeepsTheCursorOnTheFieldThatIsWrong) {
  struct Case {
    const char* day;
    const char* month;
    int clickedColumn;
    int wrongColumn;
    const char* corrected;  // typed into the wrong field
    std::vector<std::string> den, mesic;
  };
  const Case cases[] = {
      // The second holiday in turn; the first stays 1.1.
      {"31", "4", 1, 0, "30", {"1", "30"}, {"1", "4"}},
      {"15", "13", 0, 1, "12", {"1", "15"}, {"1", "12"}},
  };
  AddHolidays({{1, 1}, {1, 5}});
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.day) + "." + c.month + ".");
    messages.Clear();
    auto window = OpenActive();
    ASSERT_TRUE(window->isActiveWindow());
    DbGrid& grid = *window->DBGrid1;
    test::ClickCell(grid, 1, 0);
    test::TypeAtFocus(c.day);
    test::PressAtFocus(Qt::Key_Tab);
    test::TypeAtFocus(c.month);
    test::PressAtFocus(Qt::Key_Return);
    test::ClickCell(grid, 0, c.clickedColumn);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{HolidayProblem(std::stoi(c.day), std::stoi(c.month))});
    EXPECT_EQ(window->DbfSv.State(), dsEdit);
    EXPECT_EQ(grid.currentIndex().row(), 1);
    EXPECT_EQ(grid.currentIndex().column(), c.wrongColumn);
    EXPECT_EQ(QApplication::focusWidget(), &grid);
    test::TypeAtFocus(c.corrected);
    test::PressAtFocus(Qt::Key_Return);
    window->suiDBNavigator1->ButtonOf(DbNavigator::nbPost)->click();
    EXPECT_EQ(messages.Texts().size(), 1u);
    window.reset();
    EXPECT_EQ(Column(CanteenTable::Svatky, "DEN"), c.den);
    EXPECT_EQ(Column(CanteenTable::Svatky, "MESIC"), c.mesic);
  }
}

TEST_F(TFsvatkyTest, KontrolaDneOnAStoredBadRowTouchesNothing) {
  AddHolidays({{45, 10}});  // written by another program
  AddOrderRows();
  const auto before = OrderRows();
  auto window = Open();
  window->suiButton1->click();
  ASSERT_EQ(messages.Shown().size(), 1u);
  EXPECT_EQ(messages.Shown()[0].text, HolidayProblem(45, 10));
  EXPECT_EQ(OrderRows(), before);
}

TEST_F(TFsvatkyTest, KontrolaDneOnAnEmptyListSaysSo) {
  auto window = Open();
  window->suiButton1->click();
  ASSERT_EQ(messages.Shown().size(), 1u);
  EXPECT_EQ(messages.Shown()[0].text, U("V seznamu není žádný svátek."));
}

}  // namespace
}  // namespace jidelna
