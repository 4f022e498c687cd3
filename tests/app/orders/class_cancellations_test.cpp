// The work of the class windows without windows: the refusals by the terminals' fourteen days, the
// class-wide cancellation over a range, the class grid loaded, toggled and saved, the overview's cells and
// day string, and the web server's checks before a save.
#include "app/orders/class_cancellations.h"

#include "app/diners/diner_card.h"
#include "app/terminal/terminal_marker.h"
#include "app/web/web_connection.h"
#include "app/web/web_query.h"
#include "app/web/web_school_key.h"
#include "app/orders/diner_orders.h"
#include "platform/progress.h"
#include "tests/app/diners/pending_diner.h"
#include "tests/app/orders/class_fixture.h"

namespace jidelna {
namespace {

MarkerReading Marker(TDateTime monday) { return {MarkerStatus::Valid, {monday, "07:00:00", monday}}; }

TEST(ClassRefusalsTest, ARangeIsRefusedWhenAnyOfItsDaysLiesInTheFifteenDaysFromTheMarkersMonday) {
  const TDateTime m = EncodeDate(2026, 11, 2);
  struct Case {
    int from, to;  // days from M
    bool refused;
  } cases[] = {
      {14, 20, true},  {15, 20, false}, {-1, 30, true}, {-1, 15, true}, {-5, 0, true},
      {-5, -1, false}, {3, 3, true},    {0, 14, true},  {-10, 7, true}, {1, 13, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.from) + ".." + std::to_string(c.to));
    const std::string refusal = RangeTerminalRefusal(Marker(m), IncDay(m, c.from), IncDay(m, c.to));
    EXPECT_EQ(refusal.empty(), !c.refused);
    if (c.refused) {
      EXPECT_EQ(refusal, U("Nelze! Datumy jsou v rozsahu terminálu.   Proveďte příjem z terminálu. 02.11.2026"));
    }
  }
  EXPECT_EQ(RangeTerminalRefusal(MarkerReading{}, m, m), "");
  // A damaged marker tells nobody which days the terminals hold.
  EXPECT_NE(RangeTerminalRefusal(MarkerReading{MarkerStatus::Damaged, {}}, IncDay(m, 100), IncDay(m, 101)), "");
}

TEST(ClassRefusalsTest, TheClassGridRefusesTheMonthsThatHoldTheMarkersMondayOrTheThirteenthDayAfter) {
  const TDateTime m = EncodeDate(2027, 11, 29);  // M+13 is 12 December
  struct Case {
    int month, year;
    bool refused;
  } cases[] = {{11, 2027, true}, {12, 2027, true}, {1, 2028, false}, {10, 2027, false}, {11, 2026, false}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.month) + "/" + std::to_string(c.year));
    const std::string refusal = MonthTerminalRefusal(Marker(m), c.month, c.year);
    EXPECT_EQ(refusal.empty(), !c.refused);
    if (c.refused) {
      EXPECT_EQ(refusal, U("Nelze! Období je v rozsahu terminálu.   Proveďte příjem z terminálu. 29.11.2027"));
    }
  }
  // A Monday whose M+13 stays in its month leaves the next month free.
  EXPECT_EQ(MonthTerminalRefusal(Marker(EncodeDate(2026, 11, 2)), 12, 2026), "");
  EXPECT_NE(MonthTerminalRefusal(MarkerReading{MarkerStatus::Damaged, {}}, 3, 2027), "");
}

TEST(ClassRefusalsTest, TheCancellationChecksItsDatesChoicesAndTheTerminalsInOrder) {
  const ClassCancellation good{Day(11, 23), Day(11, 27), "11,2B", {1}, 2026};
  struct Case {
    const char* name;
    ClassCancellation request;
    const char* text;
    int focus;
  } cases[] = {
      {"first date of another year", {EncodeDate(2025, 11, 23), Day(11, 27), "11", {1}, 2026},
       "Rok neodpovídá období!", 1},
      {"second date of another year", {Day(8, 23), EncodeDate(2026, 8, 27), "11", {1}, 2026},
       "Rok neodpovídá období!", 2},
      {"second before first", {Day(11, 27), Day(11, 23), "11", {1}, 2026}, "Interval datumů není správný!", 2},
      {"no class", {Day(11, 23), Day(11, 27), " , ", {1}, 2026}, "Není vybrána žádná třída.", 0},
      {"no meal kind", {Day(11, 23), Day(11, 27), "11", {}, 2026}, "Není zaškrtnuto žádné jídlo.", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const std::optional<ClassRefusal> refusal = CheckClassCancellation(c.request, MarkerReading{});
    ASSERT_TRUE(refusal);
    EXPECT_EQ(refusal->text, U(c.text));
    EXPECT_EQ(refusal->focusDate, c.focus);
  }
  EXPECT_FALSE(CheckClassCancellation(good, MarkerReading{}));
  EXPECT_FALSE(CheckClassCancellation(good, Marker(Day(11, 2))));  // ends after M+14 = 16 November
  EXPECT_TRUE(CheckClassCancellation(good, Marker(Day(11, 9))));
}

TEST(ClassRefusalsTest, ClassesAreTheTrimmedCodesBetweenTheCommas) {
  EXPECT_EQ(SplitClasses("11,2B"), (std::vector<std::string>{"11", "2B"}));
  EXPECT_EQ(SplitClasses(" 1A , ,3B,"), (std::vector<std::string>{"1A", "3B"}));
  EXPECT_TRUE(SplitClasses("").empty());
}

class ClassCancellationTest : public ClassTest {};

TEST_F(ClassCancellationTest, TheChosenClassesAndKindsGetXOnTheWorkingDaysOfTheRange) {
  SetDay(2, 10, 23, "i");
  SetDay(2, 11, 2, "S", "0");
  RecordedProgress progress;
  // Friday 23 October to Monday 2 November: two weekends and the holiday of 28 October in between.
  const ClassCancellationResult result =
      CancelClasses(database, {Day(10, 23), Day(11, 2), "11,2B", {1}, 2026}, progress);

  const std::string octoberDays = std::string(22, '.') + "X..XX.XX.";
  EXPECT_EQ(States(2, 10), octoberDays);  // the web's "i" of the 23rd is overwritten too
  EXPECT_EQ(States(4, 10), octoberDays);
  EXPECT_EQ(States(3, 10), octoberDays);                   // class 2B
  EXPECT_EQ(States(2, 11), ".X" + std::string(29, '.'));  // the permanent "S" as well
  EXPECT_EQ(States(1, 10), std::string(31, '.'));          // class 1 is not class 11
  EXPECT_EQ(States(2, 10, 2), std::string(31, '.'));       // meal kind 2 was not ticked
  EXPECT_EQ(States(5, 10), std::string(31, '.'));          // not registered in October or November
  EXPECT_EQ(States(5, 11), std::string(31, '.'));
  EXPECT_EQ(result.rows, 6);  // diners 2, 3, 4 in October and November
  EXPECT_EQ(result.days, 3 * 6);
  EXPECT_EQ(progress.BegunCount(), 1);
  EXPECT_EQ(progress.EndedCount(), 1);
  EXPECT_EQ(progress.Maximum(), 5 * 12 * kPocetJidel);
}

TEST_F(ClassCancellationTest, ARangeOfWeekendsAndHolidaysWritesNothing) {
  RecordedProgress progress;
  const ClassCancellationResult result =
      CancelClasses(database, {Day(10, 31), Day(11, 1), "1,11,2B", {1, 2}, 2026}, progress);
  EXPECT_EQ(result.rows, 0);
  EXPECT_EQ(States(2, 10), std::string(31, '.'));
  EXPECT_EQ(CancelClasses(database, {Day(10, 28), Day(10, 28), "11", {1}, 2026}, progress).rows, 0);
}

TEST_F(ClassCancellationTest, TheClassGridListsTheClassInNameOrderWithItsKinds) {
  SetDay(2, 11, 5, "i");
  SetDay(2, 11, 6, "T");
  const MonthDays days = BuildMonthDays(11, 2026, ReadHolidayDays(database));
  const ClassDayCells grid = BuildClassGrid(days, ReadClassMonth(database, "11", 11, kPocetJidel));

  ASSERT_EQ(grid.RowCount(), 2 + 6);
  ASSERT_EQ(grid.ColumnCount(), 30 + 3);
  EXPECT_EQ(grid.Cell(0, 0), " den");
  EXPECT_EQ(grid.Cell(1, 0), U(" měsíc"));
  EXPECT_EQ(grid.Cell(0, 3), "Ne");  // 1 November 2026 is a Sunday
  EXPECT_EQ(grid.Cell(1, 3), "");
  EXPECT_EQ(grid.Cell(0, 4), "2");
  EXPECT_EQ(grid.Cell(1, 4), ".11");
  EXPECT_EQ(grid.Cell(0, 9), "So");
  const std::string padded = std::string(21, ' ') + "Adam Petr";
  const std::string blank(30, ' ');
  // A name equal to the row above is left out: a diner's further kind, and the namesake right after him.
  std::vector<std::vector<std::string>> labels;
  for (int r = 2; r < grid.RowCount(); ++r) labels.push_back({grid.Cell(r, 0), grid.Cell(r, 1), grid.Cell(r, 2)});
  EXPECT_EQ(labels, (std::vector<std::vector<std::string>>{{padded, "1", "2"},
                                                           {blank, "2", "2"},
                                                           {blank, "1", "4"},
                                                           {blank, "2", "4"},
                                                           {std::string(21, ' ') + U("Černý Ota"), "1", "0"},
                                                           {blank, "2", "0"}}));
  EXPECT_EQ(grid.Cell(2, 5 + 2), "i");
  EXPECT_EQ(grid.Cell(2, 6 + 2), "t");
  EXPECT_EQ(grid.Cell(2, 9 + 2), "");
  EXPECT_EQ(grid.Cell(6, 9 + 2), "-z-");
  EXPECT_EQ(grid.ColumnColour(17 + 2), kHolidayColour);
  EXPECT_EQ(grid.ColumnColour(7 + 2), kWeekendColour);
  EXPECT_EQ(grid.ColumnColour(9 + 2), std::nullopt);
  EXPECT_EQ(grid.ColumnColour(2), std::nullopt);

  // October: the unregistered diner has price 0 and gets no rows at all.
  EXPECT_EQ(ReadClassMonth(database, "11", 10, kPocetJidel).size(), 4u);
  const ClassDayCells blocked =
      BuildClassGrid(days, ReadClassMonth(database, "2B", 11, kPocetJidel));
  EXPECT_EQ(blocked.Cell(2, 0), U("Bílá Eva BLOKACE"));
  const ClassDayCells none = BuildClassGrid(days, ReadClassMonth(database, "9Z", 11, kPocetJidel));
  EXPECT_EQ(none.RowCount(), 3);
  EXPECT_EQ(none.Cell(2, 0), U("     oběd"));
}

// The class grid saves nothing while the deletion of one of its diners is still to be finished, and says
// why.
TEST_F(ClassCancellationTest, TheGridOfAClassWithADinerWhoseDeletionIsPendingSavesNothing) {
  const MonthDays days = BuildMonthDays(11, 2026, ReadHolidayDays(database));
  ClassDayCells grid = BuildClassGrid(days, ReadClassMonth(database, "11", 11, kPocetJidel));
  ASSERT_TRUE(ToggleClassGridCell(grid, 2, 12 + 2));
  test::LeaveDeletionPending(database, 4);
  try {
    SaveClassGrid(database, grid);
    ADD_FAILURE() << "saved";
  } catch (const Exception& error) {
    EXPECT_EQ(std::string(error.what()),
              PendingDinerRefusal(database, 4) + U("\nOdhlášky třídy nebyly zapsány."));
  }
  for (int id : {2, 4, 5}) EXPECT_EQ(States(id, 11), std::string(31, '.')) << id;
  // Another class is saved as before.
  ClassDayCells other = BuildClassGrid(days, ReadClassMonth(database, "2B", 11, kPocetJidel));
  ASSERT_TRUE(ToggleClassGridCell(other, 2, 12 + 2));
  EXPECT_NO_THROW(SaveClassGrid(database, other));
  EXPECT_EQ(States(3, 11).substr(11, 1), "X");
}

TEST_F(ClassCancellationTest, TheGridIsToggledAndSavedWithWebCancellationsKept) {
  SetDay(2, 11, 5, "i");   // Thursday, left alone
  SetDay(2, 11, 6, "T");   // toggled twice
  SetDay(2, 11, 10, "X");  // toggled once
  SetDay(2, 11, 7, "S");   // a Saturday: locked, written back as it was
  const MonthDays days = BuildMonthDays(11, 2026, ReadHolidayDays(database));
  ClassDayCells grid = BuildClassGrid(days, ReadClassMonth(database, "11", 11, kPocetJidel));
  auto col = [](int day) { return day + 2; };

  struct Toggle {
    int row, column;
    bool changes;
  } toggles[] = {
      {2, col(6), true},  {2, col(6), true}, {2, col(10), true}, {2, col(12), true}, {3, col(4), true},
      {2, col(7), false},   // Saturday
      {2, col(17), false},  // holiday
      {6, col(12), false},  // "-z-"
      {1, col(12), false},  // heading
      {2, 1, false},        // label column
  };
  for (const Toggle& t : toggles)
    EXPECT_EQ(ToggleClassGridCell(grid, t.row, t.column), t.changes) << t.row << "," << t.column;
  EXPECT_EQ(grid.Cell(2, col(6)), "X");
  EXPECT_EQ(grid.Cell(2, col(10)), "");

  EXPECT_EQ(SaveClassGrid(database, grid), 4);
  EXPECT_EQ(States(2, 11), "....iXS....X" + std::string(19, '.'));
  EXPECT_EQ(States(2, 11, 2), "...X" + std::string(27, '.'));
  EXPECT_EQ(States(5, 11), std::string(31, '.'));
  EXPECT_EQ(States(2, 10), std::string(31, '.'));
}

// Another computer cancels the class on a day while the office has the class grid open: the office's save
// writes what it toggled and leaves that cancellation, also in the rows it did not touch. Toggles made after
// a save are saved again.
TEST_F(ClassCancellationTest, TheGridSaveKeepsAClassCancellationMadeSinceTheLoad) {
  const MonthDays days = BuildMonthDays(11, 2026, ReadHolidayDays(database));
  ClassDayCells grid = BuildClassGrid(days, ReadClassMonth(database, "11", 11, kPocetJidel));
  TDsDatabase otherCopy;
  otherCopy.SetDatabaseName(database.DatabaseName());
  CancelClasses(otherCopy, {Day(11, 4), Day(11, 5), "11", {1}, 2026}, NoProgress());
  ASSERT_TRUE(ToggleClassGridCell(grid, 2, 12 + 2));  // diner 2, kind 1
  ASSERT_TRUE(ToggleClassGridCell(grid, 3, 2 + 2));   // diner 2, kind 2

  EXPECT_EQ(SaveClassGrid(database, grid), 4);
  EXPECT_EQ(States(2, 11), "...XX......X" + std::string(19, '.'));
  EXPECT_EQ(States(2, 11, 2), ".X" + std::string(29, '.'));
  EXPECT_EQ(States(4, 11), "...XX" + std::string(26, '.'));

  // The grid stays open: a day toggled back after the save is written too.
  ASSERT_TRUE(ToggleClassGridCell(grid, 2, 12 + 2));
  EXPECT_EQ(SaveClassGrid(database, grid), 4);
  EXPECT_EQ(States(2, 11), "...XX" + std::string(26, '.'));
}

TEST_F(ClassCancellationTest, TheOverviewShowsStatesOrOrderCodes) {
  SetDay(2, 11, 2, "", "A");
  SetDay(2, 11, 3, "X", "0");
  SetDay(2, 11, 4, "i", "");
  const MonthDays days = BuildMonthDays(11, 2026, ReadHolidayDays(database));
  const std::vector<ClassMonthRow> rows = ReadClassMonth(database, "11", 11, kPocetJidel);

  const ClassDayCells states = BuildOverviewGrid(days, rows, false);
  ASSERT_EQ(states.ColumnCount(), 31);
  EXPECT_EQ(states.Cell(0, 1), "Ne");
  EXPECT_EQ(states.Cell(2, 0), "Adam Petr");
  EXPECT_EQ(states.Cell(3, 0), "Adam Petr 2");
  EXPECT_EQ(states.Cell(6, 0), U("Černý Ota"));
  EXPECT_EQ((std::vector<std::string>{states.Cell(2, 2), states.Cell(2, 3), states.Cell(2, 4)}),
            (std::vector<std::string>{"", "X", "i"}));
  EXPECT_EQ(states.Cell(6, 2), "-z-");
  const ClassDayCells codes = BuildOverviewGrid(days, rows, true);
  EXPECT_EQ((std::vector<std::string>{codes.Cell(2, 2), codes.Cell(2, 3), codes.Cell(2, 4)}),
            (std::vector<std::string>{"A", "X", "i"}));
  EXPECT_EQ(BuildOverviewGrid(days, ReadClassMonth(database, "2B", 11, kPocetJidel), false).Cell(2, 0),
            U("Bílá Eva BLOKACE"));
  // A list of classes is no class of the grid: it serves the print.
  EXPECT_EQ(BuildOverviewGrid(days, ReadClassMonth(database, "11,2B", 11, kPocetJidel), false).RowCount(), 3);
}

TEST(ClassOverviewTest, TheDayStringMarksSaturdaysAndSundays) {
  EXPECT_EQ(OverviewDayString(2, 2027), "12345sn89012sn56789sn23456sn");
  EXPECT_EQ(OverviewDayString(11, 2026), "n23456sn90123sn67890sn34567sn0");
  EXPECT_EQ(OverviewDayString(2, 2028).size(), 29u);
}

TEST(ClassServerTest, TheServerAllowsASaveOnlyWithEverythingReceivedAndWithinItsHours) {
  const TDateTime earlier = EncodeDateTime(2026, 10, 29, 8, 0, 0);
  const TDateTime later = EncodeDateTime(2026, 10, 29, 9, 0, 0);
  const SchoolServerState open{later, earlier, earlier, "07:00", "13:30"};
  struct Case {
    const char* name;
    SchoolServerState state;
    int hour, minute;
    const char* refusal;
  } cases[] = {
      {"at the end", open, 13, 30, ""},
      {"at the start", open, 7, 0, ""},
      {"a minute late", open, 13, 31, "Nelze! Pouze v čase od 07:00 do 13:30"},
      {"too early", open, 6, 59, "Nelze! Pouze v čase od 07:00 do 13:30"},
      {"changes on the web", {earlier, later, earlier, "07:00", "13:30"}, 10, 0,
       "Na serveru jsou změny, proveďte příjem dat."},
      {"an upload not received", {earlier, earlier, later, "07:00", "13:30"}, 10, 0,
       "Bylo odesláno na server, proveďte příjem dat."},
      {"no hours on the server", {later, earlier, earlier, "", ""}, 10, 0, "Nelze! Pouze v čase od  do "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ServerRefusal(c.state, EncodeDateTime(2026, 10, 29, c.hour, c.minute, 59)), U(c.refusal));
  }
}

class ClassSaveRefusalTest : public ClassTest {
 protected:
  // Nothing listens there: a check that asks the server fails.
  WebConnection nowhere{WebDbSettings{"127.0.0.1", 1, "jidelna", "nobody", ""}};
  WebQuery query{nowhere};
};

TEST_F(ClassSaveRefusalTest, TheMarkerAndTheSchoolKeyDecideBeforeTheServerIsAsked) {
  const std::filesystem::path marker = LocalPath(kTerminalMarkerFile);
  EXPECT_EQ(ClassGridSaveRefusal(marker, "", query, Now()), "");
  EXPECT_FALSE(nowhere.Connected());
  EXPECT_EQ(ClassGridSaveRefusal(marker, "12'; drop", query, Now()), InvalidSchoolKeyMessage("12'; drop"));
  EXPECT_THROW(ClassGridSaveRefusal(marker, "12345678", query, Now()), WebConnectError);
  WriteMarker(Day(11, 2));
  EXPECT_EQ(ClassGridSaveRefusal(marker, "12345678", query, Now()), U("Nebyl proveden příjem z terminalu"));
}

}  // namespace
}  // namespace jidelna
