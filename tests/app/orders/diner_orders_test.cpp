// Loading a diner's month rows into the grid and writing the grid back, without the terminals: the
// multi-kind layout's day states, and the terminal layout's order codes normalised on load and logged
// on write.
#include <gtest/gtest.h>

#include <functional>

#include "app/diners/diner_card.h"
#include "tests/app/diners/pending_diner.h"
#include "tests/app/orders/diner_orders_fixture.h"

namespace jidelna {
namespace {

using test::Cp;
using test::Nov;
using test::Oct;

const std::vector<std::string> kTwoKinds{"Obed", "Svacina"};

class MultiKindTest : public test::DinerOrdersTest {};

TEST_F(MultiKindTest, OneRowPerKindWithWeekendsHolidaysAndUnregisteredMonthsLocked) {
  school.SetDay(1, Nov(2), "T", "0");
  school.SetDay(1, Nov(3), "X", "0", 2);
  school.SetDay(1, Nov(7), "X", "0");   // Saturday: shown blank
  school.SetDay(1, Nov(17), "X", "0");  // holiday: shown blank
  SetZrusen(2, 11, 2);

  LoadedDiner loaded = cti2(Context(), Month(11), 1, kTwoKinds);
  ASSERT_TRUE(loaded.writable);
  EXPECT_EQ(loaded.karta, "CARD0001");
  const OrderGrid& grid = loaded.grid;
  EXPECT_EQ(grid.RowCount(), 4);
  EXPECT_EQ(grid.ColumnCount(), 31);
  EXPECT_EQ(grid.Cell(2, 0), "Obed");
  EXPECT_EQ(grid.Cell(3, 0), "Svacina");
  EXPECT_EQ(grid.Cell(2, 2), "T");
  EXPECT_EQ(grid.Cell(3, 3), "X");
  EXPECT_EQ(grid.Cell(2, 7), " ");
  EXPECT_EQ(grid.Cell(2, 17), " ");
  EXPECT_EQ(grid.Cell(2, 4), " ");

  // Kind 2 of diner 2 is not registered in November: every day shows "-z-", weekends included.
  loaded = cti2(Context(), Month(11), 2, kTwoKinds);
  for (int c = 1; c <= 30; ++c) EXPECT_EQ(loaded.grid.Cell(3, c), "-z-") << c;
  EXPECT_EQ(loaded.grid.Cell(2, 2), " ");
  EXPECT_TRUE(Texts().empty());
}

TEST_F(MultiKindTest, WritingStoresTheDayStatesAndLeavesCodesAndUnregisteredDaysAlone) {
  school.SetDay(1, Nov(2), "T", "0");
  school.SetDay(1, Nov(7), "X", "0");  // a Saturday's state is written blank
  school.SetDay(2, Nov(4), "S", "0", 2);
  SetZrusen(2, 11, 2);
  LoadedDiner loaded = cti2(Context(), Month(11), 2, kTwoKinds);
  ASSERT_TRUE(loaded.grid.Toggle(2, 3, false));
  EXPECT_TRUE(zapis2(Context(), loaded.grid, 2));

  loaded = cti2(Context(), Month(11), 1, kTwoKinds);
  OrderGrid& grid = loaded.grid;
  ASSERT_TRUE(grid.Toggle(2, 2, false));  // T -> X
  ASSERT_TRUE(grid.Toggle(3, 5, false));  // kind 2 on 5 November
  ASSERT_TRUE(zapis2(Context(), grid, 1));

  EXPECT_EQ(school.GetDay(1, Nov(2)).den, "X");
  EXPECT_EQ(school.GetDay(1, Nov(2)).jidlo, "0");
  EXPECT_EQ(school.GetDay(1, Nov(5), 2).den, "X");
  EXPECT_EQ(school.GetDay(1, Nov(7)).den, "");
  EXPECT_EQ(school.GetDay(2, Nov(3)).den, "X");
  EXPECT_EQ(school.GetDay(2, Nov(4), 2).den, "S");  // "-z-" day kept
  EXPECT_TRUE(school.Changes().empty());
  EXPECT_TRUE(Texts().empty());
}

// A diner whose deletion is still to be finished is neither loaded (the terminal layout's load stores the
// order codes) nor written in either layout: the grid says why, and his rows stay as they were.
TEST_F(MultiKindTest, ADinerWhoseDeletionIsPendingIsNeitherLoadedNorWritten) {
  school.SetDay(2, Nov(3), "", "0");  // the terminal layout's load would store "1"
  LoadedDiner multi = cti2(Context(), Month(11), 2, kTwoKinds);
  ASSERT_TRUE(multi.grid.Toggle(2, 3, false));
  school.SetDay(2, Nov(3), "", "0");
  LoadedDiner terminal = ctiTerm(Context(), Month(11), 2);
  school.SetDay(2, Nov(3), "", "0");
  // The deletion takes every table of the diner's.
  for (CanteenTable table : {CanteenTable::Neprit, CanteenTable::Karty}) CreateCanteenTable(school.database, table);
  test::LeaveDeletionPending(school.database, 2);
  const std::string refusal = PendingDinerRefusal(school.database, 2);
  ASSERT_NE(refusal.find(Cp("Strávník Bez Karty (č. 2) není smazán celý")), std::string::npos);
  env.messages.Clear();

  EXPECT_FALSE(cti2(Context(), Month(11), 2, kTwoKinds).writable);
  EXPECT_FALSE(ctiTerm(Context(), Month(11), 2).writable);
  EXPECT_FALSE(zapis2(Context(), multi.grid, 2));
  EXPECT_FALSE(zapisTerm(Context(), terminal.grid, 2, "", Cp("Bez Karty")));
  EXPECT_EQ(Texts(), std::vector<std::string>(4, refusal));
  EXPECT_EQ(school.GetDay(2, Nov(3)).den, "");
  EXPECT_EQ(school.GetDay(2, Nov(3)).jidlo, "0");
  // Another diner is loaded and written as before.
  EXPECT_TRUE(cti2(Context(), Month(11), 1, kTwoKinds).writable);
}

TEST_F(MultiKindTest, FebruaryOfACommonYearHas28DaysAndTheWriteStopsThere) {
  LoadedDiner loaded = cti2(Context(), Month(2), 1, kTwoKinds);
  ASSERT_EQ(loaded.grid.Columns().Count(), 28);
  ASSERT_TRUE(loaded.grid.Toggle(2, 1, false));  // Monday 1 February 2027
  EXPECT_TRUE(zapis2(Context(), loaded.grid, 1));
  EXPECT_EQ(school.GetDay(1, EncodeDate(2027, 2, 1)).den, "X");
  EXPECT_EQ(school.GetDay(1, EncodeDate(2027, 3, 1)).den, "");
}

TEST_F(MultiKindTest, AMissingRowStopsTheLoadOrTheWriteWithItsMessage) {
  // Diner 3 has no kind-2 rows.
  school.AddDiner(3, "Bez Svaciny", "", "1");
  LoadedDiner loaded = cti2(Context(), Month(11), 3, kTwoKinds);
  EXPECT_FALSE(loaded.writable);
  EXPECT_EQ(Texts(), std::vector<std::string>{Cp("nenašel 1m j2")});
  EXPECT_EQ(env.messages.Shown().back().caption, "Jidelna");
  EXPECT_EQ(env.messages.Shown().back().icon, MessageIcon::Stop);

  env.messages.Clear();
  loaded = cti2(Context(), Month(11), 1, kTwoKinds);
  ASSERT_TRUE(loaded.grid.Toggle(2, 2, false));
  ASSERT_TRUE(loaded.grid.Toggle(3, 2, false));
  DeleteRow(CanteenTable::Jidlo, keys::kMonthOrder, {Variant(int64_t{1}), Variant(int64_t{11}), Variant(std::string("2"))});
  EXPECT_FALSE(zapis2(Context(), loaded.grid, 1));
  EXPECT_EQ(Texts(), std::vector<std::string>{Cp("nenašel měsíc, karta,jidlo")});
  EXPECT_EQ(school.GetDay(1, Nov(2)).den, "X");  // kind 1, written before the stop, stays

  env.messages.Clear();
  DeleteRow(CanteenTable::Zaci, keys::kDiner, {Variant(int64_t{1})});
  EXPECT_FALSE(zapis2(Context(), loaded.grid, 1));
  EXPECT_EQ(Texts(), std::vector<std::string>{Cp("nenašel")});
}

class TerminalLayoutTest : public test::DinerOrdersTest {};

TEST_F(TerminalLayoutTest, LoadingShowsStateAndCodeAndStoresTheNormalisedCodesAtOnce) {
  struct Case {
    int day;
    const char* den;
    const char* jidlo;
    const char* state;
    const char* code;
    const char* stored;
  } cases[] = {
      {2, "X", "2", "X", "0", "0"},   // cancelled: no meal
      {3, "", "0", " ", "1", "1"},    // served without a meal: alternative 1
      {4, "", "", " ", "1", "1"},
      {5, "", "B", " ", "B", "B"},    // issued
      {6, "i", "0", "i", "0", "0"},
      {9, "S", "", "S", "0", "0"},
      {7, "X", "1", " ", " ", "1"},   // Saturday: shown blank, stored as it was
      {17, "X", "1", " ", " ", "1"},  // holiday
  };
  for (const Case& c : cases) school.SetDay(1, Nov(c.day), c.den, c.jidlo);
  LoadedDiner loaded = ctiTerm(Context(true), Month(11), 1);
  ASSERT_TRUE(loaded.writable);
  EXPECT_EQ(loaded.grid.RowCount(), 4);
  EXPECT_EQ(loaded.grid.Cell(2, 0), Cp("     oběd"));
  EXPECT_EQ(loaded.grid.Cell(3, 0), Cp(" terminál"));
  for (const Case& c : cases) {
    SCOPED_TRACE(c.day);
    EXPECT_EQ(loaded.grid.Cell(2, c.day), c.state);
    EXPECT_EQ(loaded.grid.Cell(3, c.day), c.code);
    EXPECT_EQ(school.GetDay(1, Nov(c.day)).jidlo, c.stored);
  }
  EXPECT_TRUE(school.Changes().empty());  // normalising is no change of an order
}

TEST_F(TerminalLayoutTest, WritingNormalisesCodesAndLogsEachChangedCode) {
  school.SetDay(1, Nov(2), "X", "0");
  school.SetDay(1, Nov(3), "", "1");
  school.SetDay(1, Nov(4), "", "2");
  LoadedDiner loaded = ctiTerm(Context(true), Month(11), 1);
  OrderGrid& grid = loaded.grid;
  ASSERT_TRUE(grid.Toggle(2, 2, false));  // restored: "0" becomes "1"
  ASSERT_TRUE(grid.Toggle(2, 3, false));  // cancelled: "1" becomes "0"
  ASSERT_TRUE(grid.SetOrderCode(3, 4, "A"));
  ASSERT_TRUE(grid.Toggle(2, 4, false));  // "A" chosen for a cancelled day is written "0"
  ASSERT_TRUE(grid.SetOrderCode(3, 5, "C"));

  const TDateTime written = EncodeDateTime(2026, 10, 29, 9, 20, 5);
  env.clock.Set(written);
  ASSERT_TRUE(zapisTerm(Context(true), grid, 1, "CARD0001", Cp("Novák Jan ")));
  struct Day {
    int day;
    const char* den;
    const char* jidlo;
  } days[] = {{2, "", "1"}, {3, "X", "0"}, {4, "X", "0"}, {5, "", "C"}, {6, "", "1"}};
  for (const Day& d : days) {
    EXPECT_EQ(school.GetDay(1, Nov(d.day)).den, d.den) << d.day;
    EXPECT_EQ(school.GetDay(1, Nov(d.day)).jidlo, d.jidlo) << d.day;
  }
  const std::vector<test::ChangeRow> changes = school.Changes();
  ASSERT_EQ(changes.size(), 4u);
  const char* expected[][3] = {{"0", "1", "2"}, {"1", "0", "3"}, {"2", "0", "4"}, {"1", "C", "5"}};
  for (size_t i = 0; i < changes.size(); ++i) {
    EXPECT_EQ(changes[i].id, 1);
    EXPECT_EQ(changes[i].datum, Nov(std::stoi(expected[i][2])));
    EXPECT_EQ(changes[i].jidlo, "1");
    EXPECT_EQ(changes[i].objP, expected[i][0]);
    EXPECT_EQ(changes[i].objN, expected[i][1]);
    EXPECT_EQ(changes[i].datcas, "29.10.2026 09:20:05");
    EXPECT_EQ(changes[i].odkud, "x");
  }
  EXPECT_TRUE(Texts().empty());
  EXPECT_EQ(school.GetDay(1, Nov(4), 2).den, "");  // kind 2 is not this layout's
}

TEST_F(TerminalLayoutTest, AnUnregisteredMonthKeepsItsDaysThroughAWrite) {
  // Terminal mode on Thursday 29 October for a diner without a card: no exchange, the columns run from
  // Monday 26 October to the end of November, and November is not registered.
  school.SetDay(2, Nov(3), "X", "0");
  SetZrusen(2, 11, 1);
  LoadedDiner loaded = ctiTerm(Context(true, true), FromMonday(), 2);
  ASSERT_TRUE(loaded.writable);
  ASSERT_EQ(loaded.grid.Columns().Count(), 36);
  const int nov3 = Col(loaded.grid, Nov(3));
  EXPECT_EQ(loaded.grid.Cell(2, nov3), "-z-");
  EXPECT_EQ(loaded.grid.Cell(2, Col(loaded.grid, Nov(7))), " ");
  EXPECT_FALSE(loaded.grid.Toggle(2, nov3, false));
  ASSERT_TRUE(loaded.grid.Toggle(2, Col(loaded.grid, Oct(29)), false));
  ASSERT_TRUE(zapisTerm(Context(true, true), loaded.grid, 2, "", "Bez Karty "));

  EXPECT_EQ(school.GetDay(2, Oct(29)).den, "X");
  EXPECT_EQ(school.GetDay(2, Nov(3)).den, "X");
  for (const test::ChangeRow& change : school.Changes()) EXPECT_NE(DecodeDate(change.datum).month, 11);
  loaded = ctiTerm(Context(true, true), FromMonday(), 2);
  EXPECT_EQ(loaded.grid.Cell(2, nov3), "-z-");
  EXPECT_TRUE(Texts().empty());
}

TEST_F(TerminalLayoutTest, MissingMonthRowsStopTheLoadAndTheWrite) {
  struct Case {
    int missingMonth;
    const char* message;
  } cases[] = {{10, "nenašel 1m"}, {11, "nenašel 2m"}};
  int id = 10;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    env.messages.Clear();
    school.AddDiner(++id, "Chybi Mesic", "", "1", {c.missingMonth});
    const LoadedDiner loaded = ctiTerm(Context(true, true), FromMonday(), id);
    EXPECT_FALSE(loaded.writable);
    EXPECT_EQ(Texts(), std::vector<std::string>{Cp(c.message)});
  }

  env.messages.Clear();
  LoadedDiner loaded = ctiTerm(Context(true, true), FromMonday(), 2);
  ASSERT_TRUE(loaded.grid.Toggle(2, Col(loaded.grid, Oct(29)), false));
  ASSERT_TRUE(loaded.grid.Toggle(2, Col(loaded.grid, Nov(3)), false));
  DeleteRow(CanteenTable::Jidlo, keys::kMonthOrder, {Variant(int64_t{2}), Variant(int64_t{11}), Variant(std::string("1"))});
  EXPECT_FALSE(zapisTerm(Context(true, true), loaded.grid, 2, "", ""));
  EXPECT_EQ(Texts(), std::vector<std::string>{Cp("nenašel měsíc, karta")});
  EXPECT_EQ(school.GetDay(2, Oct(29)).den, "X");  // written before the stop
}

TEST_F(TerminalLayoutTest, AWriteAfterMidnightStoresTheDaysThatWereLoaded) {
  // Loaded on Sunday 1 November shortly before midnight, written on Monday: the columns stay those of the
  // load, so the toggled Thursday 29 October is not written into Thursday 5 November.
  env.clock.Set(EncodeDateTime(2026, 11, 1, 23, 59, 0));
  LoadedDiner loaded = ctiTerm(Context(true, true), FromMonday(), 2);
  ASSERT_TRUE(loaded.grid.Toggle(2, Col(loaded.grid, Oct(29)), false));
  env.clock.Set(EncodeDateTime(2026, 11, 2, 0, 1, 0));
  ASSERT_TRUE(zapisTerm(Context(true, true), loaded.grid, 2, "", ""));
  EXPECT_EQ(school.GetDay(2, Oct(29)).den, "X");
  EXPECT_EQ(school.GetDay(2, Nov(5)).den, "");
}

TEST_F(TerminalLayoutTest, DaysOfTheNextSchoolYearAreNeitherReadNorWritten) {
  // Thursday 26 August 2027: from 1 September the days belong to the next year's directory.
  env.clock.Set(EncodeDateTime(2027, 8, 26, 8, 0, 0));
  school.SetDay(2, EncodeDate(2026, 9, 1), "X", "0");
  school.SetDay(2, EncodeDate(2026, 9, 2), "", "3");
  LoadedDiner loaded = ctiTerm(Context(true, true), FromMonday(), 2);
  ASSERT_TRUE(loaded.writable);
  const int sep1 = Col(loaded.grid, EncodeDate(2027, 9, 1));
  EXPECT_EQ(loaded.grid.Cell(2, sep1), "-z-");
  EXPECT_FALSE(loaded.grid.Toggle(2, sep1, false));
  ASSERT_TRUE(zapisTerm(Context(true, true), loaded.grid, 2, "", ""));
  EXPECT_EQ(school.GetDay(2, EncodeDate(2026, 9, 1)).den, "X");
  EXPECT_EQ(school.GetDay(2, EncodeDate(2026, 9, 2)).jidlo, "3");
  EXPECT_EQ(school.GetDay(2, EncodeDate(2027, 8, 31)).jidlo, "1");
  EXPECT_TRUE(Texts().empty());
}

// The office has a diner's grid open while another computer cancels the diner's class on a day of the same
// month: the office's write stores what it changed and leaves that day as the other computer wrote it, in
// either layout. The change log holds the office's changed codes only.
class GridBesideAnotherCopyTest : public test::DinerOrdersTest {};

TEST_F(GridBesideAnotherCopyTest, AWriteKeepsAClassCancellationMadeSinceTheLoad) {
  struct Case {
    const char* layout;
    int id;
    const char* trida;
    std::function<LoadedDiner()> load;
    std::function<void(OrderGrid&)> edit;  // besides Monday 2 November cancelled
    std::function<bool(const OrderGrid&)> write;
    std::vector<std::string> changes;
  } cases[] = {
      {"multi-kind", 1, "3A", [&] { return cti2(Context(), Month(11), 1, kTwoKinds); },
       [](OrderGrid& grid) { ASSERT_TRUE(grid.Toggle(3, 5, false)); },
       [&](const OrderGrid& grid) { return zapis2(Context(), grid, 1); },
       {}},
      {"terminal", 2, "1B", [&] { return ctiTerm(Context(true), Month(11), 2); },
       [](OrderGrid& grid) { ASSERT_TRUE(grid.SetOrderCode(3, 5, "C")); },
       [&](const OrderGrid& grid) { return zapisTerm(Context(true), grid, 2, "", "Bez Karty "); },
       {"02.11.2026 10x", "05.11.2026 1Cx"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.layout);
    LoadedDiner loaded = c.load();
    ASSERT_TRUE(loaded.writable);
    OtherCopyCancelsClass(c.trida, Nov(3));
    ASSERT_TRUE(loaded.grid.Toggle(2, 2, false));
    c.edit(loaded.grid);
    ASSERT_TRUE(c.write(loaded.grid));

    EXPECT_EQ(school.GetDay(c.id, Nov(2)).den, "X");
    EXPECT_EQ(school.GetDay(c.id, Nov(3)).den, "X");
    EXPECT_EQ(school.GetDay(c.id, Nov(3), 2).den, "X");
    EXPECT_EQ(school.GetDay(c.id, Nov(4)).den, "");
    std::vector<std::string> changes;
    for (const test::ChangeRow& row : school.Changes())
      if (row.id == c.id) changes.push_back(FormatDate(row.datum) + " " + row.objP + row.objN + row.odkud);
    EXPECT_EQ(changes, c.changes);
  }
  EXPECT_EQ(school.GetDay(1, Nov(5), 2).den, "X");
  EXPECT_EQ(school.GetDay(2, Nov(5)).jidlo, "C");
  EXPECT_TRUE(Texts().empty());
}

}  // namespace
}  // namespace jidelna
