// The per-diner grid while the terminals hold their fourteen days: columns from the Monday of the current
// week, the diner read from the stand-in terminal program and merged into the grid, and the record sent
// back after the write.
#include <gtest/gtest.h>

#include "tests/app/orders/diner_orders_fixture.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;
using test::Cp;
using test::FakeTerminal;
using test::Nov;
using test::Oct;

class MarkerWindowTest : public test::DinerOrdersTest {
 protected:
  LoadedDiner Load(int id) { return ctiTerm(Context(true, true), FromMonday(), id); }
  static std::string Record(const std::string& kody1) {
    return "Q0001CARD00012" + kody1 + std::string(28, '*') + "NovakJan      ";
  }
};

TEST_F(MarkerWindowTest, TheDinerIsReadFromTheTerminalsAndTheWrittenRecordSentBack) {
  FakeTerminal fake(env.terminalDir);
  SendAll();
  ASSERT_EQ(fake.Records().front(), Record("11*11**11111**"));
  // At the terminals: no meal on Tuesday 27 October, meal A issued on Thursday 29 October.
  fake.Control({"activity CARD0001:2:N", "activity CARD0001:4:A"});

  LoadedDiner loaded = Load(1);
  ASSERT_TRUE(loaded.writable);
  EXPECT_EQ(fake.Requests(), std::vector<std::vector<std::string>>{{"P0001CARD0001"}});
  OrderGrid& grid = loaded.grid;
  ASSERT_EQ(grid.Columns().Count(), 36);
  EXPECT_EQ(grid.Columns().Column(1).day, Oct(26));
  EXPECT_EQ(grid.Cell(2, 2), "T");
  EXPECT_EQ(grid.Cell(3, 2), "0");
  EXPECT_EQ(grid.Cell(2, 4), " ");
  EXPECT_EQ(grid.Cell(3, 4), "A");
  EXPECT_EQ(school.GetDay(1, Oct(27)).den, "");  // merged into the grid only

  ASSERT_TRUE(grid.Toggle(2, 5, false));  // Friday 30 October cancelled in the office
  ASSERT_TRUE(grid.Toggle(2, Col(grid, Nov(20)), false));  // beyond the terminals' days
  ASSERT_TRUE(zapisTerm(Context(true, true), grid, 1, "CARD0001", Cp("Novák Jan ")));
  const std::string sent = Record("10*A0**11111**");
  ASSERT_EQ(fake.Requests().size(), 2u);
  EXPECT_EQ(fake.Requests()[1], std::vector<std::string>{sent});
  EXPECT_EQ(fake.Records().front(), sent);

  EXPECT_EQ(school.GetDay(1, Oct(27)).den, "T");
  EXPECT_EQ(school.GetDay(1, Oct(29)).jidlo, "A");
  EXPECT_EQ(school.GetDay(1, Oct(30)).den, "X");
  EXPECT_EQ(school.GetDay(1, Nov(20)).den, "X");
  std::vector<std::string> changed;
  for (const test::ChangeRow& row : school.Changes()) changed.push_back(FormatDate(row.datum) + " " + row.objP + row.objN + row.odkud);
  // The full send stored "1" on the holiday of 28 October; the grid stores holidays blank.
  EXPECT_EQ(changed, (std::vector<std::string>{"27.10.2026 10x", "28.10.2026 1x", "29.10.2026 1Ax", "30.10.2026 10x",
                                               "20.11.2026 10x"}));
  EXPECT_TRUE(Texts().empty());
}

TEST_F(MarkerWindowTest, ADinerWithACardIsNotOpenedAfterTheDayOfTheSend) {
  FakeTerminal fake(env.terminalDir);
  SendAll();
  env.clock.Set(EncodeDateTime(2026, 10, 30, 7, 0, 0));
  const LoadedDiner refused = Load(1);
  EXPECT_FALSE(refused.writable);
  EXPECT_EQ(Texts(), std::vector<std::string>{Cp("Nebylo provedeno odeslání do terminalu- poslední 29.10.2026")});
  EXPECT_EQ(env.messages.Shown().back().caption, "Jidelna");

  // A diner without a card is loaded and written without the terminals.
  env.messages.Clear();
  LoadedDiner loaded = Load(2);
  ASSERT_TRUE(loaded.writable);
  ASSERT_TRUE(loaded.grid.Toggle(2, 5, false));
  EXPECT_TRUE(zapisTerm(Context(true, true), loaded.grid, 2, "", "Bez Karty "));
  EXPECT_EQ(school.GetDay(2, Oct(30)).den, "X");
  EXPECT_TRUE(fake.Requests().empty());
  EXPECT_TRUE(Texts().empty());
}

TEST_F(MarkerWindowTest, AFailedSendKeepsWhatWasStoredAndStaysInTheGrid) {
  FakeTerminal fake(env.terminalDir);
  SendAll();
  LoadedDiner loaded = Load(1);
  ASSERT_TRUE(loaded.writable);
  ASSERT_TRUE(loaded.grid.Toggle(2, 2, false));
  fake.Control({"no-answer"});
  EXPECT_FALSE(zapisTerm(Context(true, true), loaded.grid, 1, "CARD0001", Cp("Novák Jan ")));
  EXPECT_EQ(Texts(), std::vector<std::string>{Cp("Přenos 1 (odeslání) se nezdařil. Opakujte! Není kontrola z terminálu.")});
  EXPECT_EQ(school.GetDay(1, Oct(27)).den, "X");
  EXPECT_EQ(school.Changes().size(), 2u);  // 27 October and the holiday
}

TEST_F(MarkerWindowTest, AFailedReadLeavesTheGridClosedForWriting) {
  FakeTerminal fake(env.terminalDir);
  SendAll();
  fake.Control({"status 1,0,OK"});
  const LoadedDiner loaded = Load(1);
  EXPECT_FALSE(loaded.writable);
  EXPECT_EQ(Texts(), std::vector<std::string>{Cp("Přenos (příjem) se nezdařil. Opakujte! Chyba počtu.")});
}

// Two offices have the diner's grid open while the terminals hold their days: the later write keeps the day
// the earlier one cancelled since its load, in the rows and in the record the terminals get.
TEST_F(MarkerWindowTest, TwoOfficesGridsOfOneDinerKeepEachOthersDays) {
  FakeTerminal fake(env.terminalDir);
  SendAll();
  const DinerOrdersContext otherOffice{&otherCopy, 2026, env.terminalSetting, true};
  LoadedDiner ours = Load(1);
  LoadedDiner theirs = ctiTerm(otherOffice, FromMonday(), 1);
  ASSERT_TRUE(ours.writable);
  ASSERT_TRUE(theirs.writable);
  ASSERT_TRUE(theirs.grid.Toggle(2, 5, false));  // Friday 30 October
  ASSERT_TRUE(zapisTerm(otherOffice, theirs.grid, 1, "CARD0001", Cp("Novák Jan ")));
  ASSERT_TRUE(ours.grid.Toggle(2, 2, false));  // Tuesday 27 October
  ASSERT_TRUE(zapisTerm(Context(true, true), ours.grid, 1, "CARD0001", Cp("Novák Jan ")));

  EXPECT_EQ(fake.Records().front(), Record("10*10**11111**"));
  EXPECT_EQ(school.GetDay(1, Oct(27)).den, "X");
  EXPECT_EQ(school.GetDay(1, Oct(30)).den, "X");
  EXPECT_EQ(school.GetDay(1, Oct(30)).jidlo, "0");
  std::vector<std::string> changed;
  for (const test::ChangeRow& row : school.Changes()) changed.push_back(FormatDate(row.datum) + " " + row.objP + row.objN + row.odkud);
  EXPECT_EQ(changed, (std::vector<std::string>{"28.10.2026 1x", "30.10.2026 10x", "27.10.2026 10x"}));
  EXPECT_TRUE(Texts().empty());
}

}  // namespace
}  // namespace jidelna
