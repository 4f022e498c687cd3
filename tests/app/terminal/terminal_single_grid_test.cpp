// The per-diner grid's read and write of one diner at the stand-in terminals: the terminals' days merged
// into the grid's columns, the refusals on any day but the day of the send, and the record sent back.
#include <gtest/gtest.h>

#include "tests/app/terminal/terminal_single_fixture.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;
using test::Cp;
using test::FakeTerminal;
using test::Jan;

class GridTerminalTest : public test::TerminalSingleTest {
 protected:
  static std::vector<GridDay> Columns(size_t count = 16) { return std::vector<GridDay>(count, GridDay{"X", "0"}); }
  const Message& LastMessage() const { return env.messages.Shown().back(); }
};

// The terminals hold "103*0**01111**" for CARD0001 after the send; diners change three days there.
TEST_F(GridTerminalTest, TheTerminalsDaysAreMergedIntoTheGrid) {
  FakeTerminal fake(env.terminalDir);
  SendAll();
  fake.Control({"activity CARD0001:3:N", "activity CARD0001:9:0", "activity CARD0001:10:A"});

  struct Column {
    const char* state;
    const char* code;
    bool holiday;
    const char* mergedState;
    const char* mergedCode;
  } columns[] = {
      {"X", "0", false, " ", "1"},      // a meal at the terminals clears an office cancellation
      {" ", "1", false, "T", "0"},      // cancelled at the terminals
      {"i", "0", false, "i", "0"},      // web cancellation kept
      {" ", " ", true, " ", " "},       // holiday
      {"S", "0", false, "S", "0"},      // permanent cancellation kept
      {" ", " ", false, " ", " "},      // Saturday
      {" ", " ", false, " ", " "},      // Sunday
      {"T", "0", false, "T", "0"},      // terminal cancellation kept
      {"X", "0", false, "X", "0"},      // office cancellation kept
      {"X", "0", false, " ", "A"},      // issued
      {"-z-", " ", false, "-z-", " "},  // not registered: left as it is
      {" ", "2", false, " ", "1"},      // another alternative chosen at the terminals
      {" ", " ", false, " ", " "},
      {" ", " ", false, " ", " "},
      {"X", "0", false, "X", "0"},  // after the window
      {"X", "0", false, "X", "0"},
  };
  std::vector<GridDay> grid;
  for (const Column& c : columns) grid.push_back({c.state, c.code, c.holiday});

  ASSERT_EQ(ReadIntoGrid(env.terminalSetting, true, "CARD0001", grid), SingleExchange::Done);
  for (size_t i = 0; i < grid.size(); ++i) {
    EXPECT_EQ(grid[i].state, columns[i].mergedState) << "column " << i + 1;
    EXPECT_EQ(grid[i].code, columns[i].mergedCode) << "column " << i + 1;
  }
  EXPECT_EQ(fake.Requests(), std::vector<std::vector<std::string>>{{"P0001CARD0001"}});
  EXPECT_TRUE(Texts().empty());
  EXPECT_EQ(Labels(env.LogLines()), (std::vector<std::string>{" topc1.CFG", " tavmos.sta", " Output.txt"}));
  EXPECT_EQ(school.GetDay(1, Jan(27)).den, "");  // the tables are the grid's write's business
}

// A day code the exchange does not know leaves its column as the tables hold it; the grid still opens.
TEST_F(GridTerminalTest, UnknownDayCodesLeaveTheirColumnsAndAreShown) {
  FakeTerminal fake(env.terminalDir);
  SendAll();
  fake.Control({"activity CARD0001:3:Z", "activity CARD0001:9:\x1A"});
  std::vector<GridDay> grid = Columns();

  ASSERT_EQ(ReadIntoGrid(env.terminalSetting, true, "CARD0001", grid), SingleExchange::Done);
  EXPECT_EQ(grid[2].state, "X");  // 27 January as it was
  EXPECT_EQ(grid[2].code, "0");
  EXPECT_EQ(grid[8].state, "X");  // 2 February as it was
  EXPECT_EQ(grid[8].code, "0");
  EXPECT_EQ(grid[0].state, " ");  // the other days merged
  EXPECT_EQ(grid[0].code, "1");
  EXPECT_EQ(Texts(), std::vector<std::string>{Cp("Neznámé kódy dnů z terminálu nebyly zapsány, dny zůstaly beze "
                                                 "změny:\nkarta CARD0001, 27.01.2027, kód \"Z\"\n"
                                                 "karta CARD0001, 02.02.2027, kód 0x1A")});
  EXPECT_EQ(LastMessage().caption, "Jidelna");
}

TEST_F(GridTerminalTest, OutsideTerminalModeOrWithoutACardTheGridOpensAtOnce) {
  FakeTerminal fake(env.terminalDir);
  SendAll();
  struct Case {
    const char* name;
    std::string directory;
    bool rezimTerminalu;
    std::string karta;
  } cases[] = {
      {"not in terminal mode", env.terminalSetting, false, "CARD0001"},
      {"no card", env.terminalSetting, true, ""},
      {"no terminal directory", "", true, "CARD0001"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<GridDay> grid = Columns();
    EXPECT_EQ(ReadIntoGrid(c.directory, c.rezimTerminalu, c.karta, grid), SingleExchange::NotNeeded);
    EXPECT_EQ(SendFromGrid(c.directory, c.rezimTerminalu, {c.karta, "1", "X"}, "11111**11111**"),
              SingleExchange::NotNeeded);
    EXPECT_EQ(grid[0].state, "X");
  }
  EXPECT_TRUE(fake.Requests().empty());
  EXPECT_TRUE(Texts().empty());
}

TEST_F(GridTerminalTest, ADinerWithACardIsRefusedUnlessTheSendWasMadeToday) {
  FakeTerminal fake(env.terminalDir);
  struct Case {
    const char* name;
    std::vector<std::string> marker;  // none: no marker
    const char* message;
  } cases[] = {
      {"no send", {}, "Nebylo provedeno odeslání do terminalu"},
      {"sent yesterday", {"20270126", "07:00:00", "20270125"}, "Nebylo provedeno odeslání do terminalu- poslední 26.01.2027"},
      {"sent last week", {"20270122", "07:00:00", "20270118"}, "Nebylo provedeno odeslání do terminalu- poslední 22.01.2027"},
      {"damaged marker", {"20270127", "07:00:00"},
       "Soubor c:\\lusena\\_kdy.slo je poškozený (chybí řádek nebo datum). Přenos nebyl proveden."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    env.messages.Clear();
    fs::remove(env.Marker());
    if (!c.marker.empty()) {
      fs::create_directories(env.Marker().parent_path());
      test::WriteLinesTo(env.Marker(), c.marker);
    }
    std::vector<GridDay> grid = Columns();
    EXPECT_EQ(ReadIntoGrid(env.terminalSetting, true, "CARD0001", grid), SingleExchange::Refused);
    EXPECT_EQ(Texts(), std::vector<std::string>{Cp(c.message)});
    EXPECT_EQ(LastMessage().caption, "Jidelna");
    EXPECT_EQ(LastMessage().icon, MessageIcon::Stop);
    EXPECT_EQ(grid[1].state, "X");
  }
  EXPECT_TRUE(fake.Requests().empty());
}

TEST_F(GridTerminalTest, AFailedReadLeavesTheGridAsItWas) {
  FakeTerminal fake(env.terminalDir);
  SendAll();
  std::vector<GridDay> grid = Columns();
  EXPECT_EQ(ReadIntoGrid(env.terminalSetting, true, "LOST0009", grid), SingleExchange::Failed);
  EXPECT_EQ(Texts(), std::vector<std::string>{Cp("Přenos (příjem) se nezdařil. Opakujte! Chyba počtu.")});
  EXPECT_EQ(LastMessage().caption, "Jidelna");
  EXPECT_EQ(grid[0].state, "X");
  EXPECT_EQ(grid[0].code, "0");
}

TEST_F(GridTerminalTest, TheGridsRecordIsSentBack) {
  FakeTerminal fake(env.terminalDir);
  SendAll();
  env.clock.Set(EncodeDateTime(2027, 1, 28, 9, 0, 0));  // the write does not ask when the send was made
  const TerminalDiner shown{"CARD0001", "5", Cp("Nový Název")};
  ASSERT_EQ(SendFromGrid(env.terminalSetting, true, shown, "T20*0**0X111**"), SingleExchange::Done);
  const std::string record = "Q0001CARD00014" "T20*0**0X111**" + std::string(28, '*') + "NovyNazev     ";
  EXPECT_EQ(fake.Requests(), std::vector<std::vector<std::string>>{{record}});
  EXPECT_EQ(fake.Records(), (std::vector<std::string>{record, Record3()}));
  EXPECT_TRUE(Texts().empty());
}

TEST_F(GridTerminalTest, AFailedWriteIsShown) {
  struct Case {
    const char* name;
    QStringList switches;
    const char* message;
    const char* logLabel;
  } cases[] = {
      {"no answer", {"--no-answer"}, "Přenos 1 (odeslání) se nezdařil. Opakujte! Není kontrola z terminálu.",
       " neni tavmos.sta"},
      {"count", {"--status", "2,0,OK"}, "Přenos 2 (odeslání) se nezdařil. Opakujte! Chyba kontroly počtu",
       " chyba tavmos.sta"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      FakeTerminal loader(env.terminalDir);
      SendAll();
    }
    FakeTerminal fake(env.terminalDir, c.switches);
    EXPECT_EQ(SendFromGrid(env.terminalSetting, true, {"CARD0001", "5", "X"}, "11111**11111**"),
              SingleExchange::Failed);
    EXPECT_EQ(Texts(), std::vector<std::string>{Cp(c.message)});
    EXPECT_EQ(LastMessage().caption, "Jidelna");
    EXPECT_EQ(Labels(env.LogLines()).back(), c.logLabel);
  }
}

}  // namespace
}  // namespace jidelna
