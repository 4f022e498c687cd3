// How long each single-diner exchange waits for a terminal program that never answers, counted in the
// pauses it asks for: about 6.5 s for the card and the grid, 10.6 s for the unattended web exchange.
#include <gtest/gtest.h>

#include <functional>
#include <numeric>

#include "tests/app/terminal/terminal_single_fixture.h"

namespace jidelna {
namespace {

using test::Cp;
using test::FakeTerminal;

std::vector<int> Waits(int beforeRename, int polls, int afterPolls) {
  std::vector<int> waits{beforeRename};
  waits.insert(waits.end(), polls, 200);
  waits.push_back(afterPolls);
  return waits;
}

class SingleWaitsTest : public test::TerminalSingleTest {};

TEST_F(SingleWaitsTest, AnExchangeWithoutAnAnswerGivesUpInTime) {
  const TerminalDiner diner{"CARD0001", "5", "Kun"};
  struct Case {
    const char* name;
    std::function<SingleExchange()> run;
    std::vector<int> waits;
    int milliseconds;
  } cases[] = {
      {"card read",
       [&] {
         std::string zaznamTerminalu;
         return ctiZTerminalu(env.terminalSetting, {"NEWC0001", "5", "Kun"}, "CARD0001", zaznamTerminalu);
       },
       Waits(200, 30, 200), 6400},
      {"card write", [&] { return zapisDoTerminalu(env.terminalSetting, diner, ""); }, Waits(200, 30, 300), 6500},
      {"grid read",
       [&] {
         std::vector<GridDay> grid(14);
         return ReadIntoGrid(env.terminalSetting, true, "CARD0001", grid);
       },
       Waits(200, 30, 200), 6400},
      {"grid write", [&] { return SendFromGrid(env.terminalSetting, true, diner, "11111**11111**"); },
       Waits(200, 30, 300), 6500},
      {"web read", [&] { return internet::ctiTerm(school.database, env.terminalSetting, 1, 2026); },
       Waits(200, 50, 200), 10400},
      {"web write", [&] { return internet::zapisTerm(school.database, env.terminalSetting, 1, 2026); },
       Waits(300, 50, 300), 10600},
  };
  {
    FakeTerminal loader(env.terminalDir);
    SendAll();
  }
  FakeTerminal fake(env.terminalDir, {"--no-answer"});
  env.pauses.OnPause([](int) {});  // no answer is coming: no need to wait for one
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The stand-in takes each request, or the next one would find it still waiting.
    env.WaitForTheStandIn();
    const size_t before = env.pauses.Pauses().size();
    EXPECT_EQ(c.run(), SingleExchange::Failed);
    const std::vector<int> waits(env.pauses.Pauses().begin() + static_cast<long>(before), env.pauses.Pauses().end());
    EXPECT_EQ(waits, c.waits);
    EXPECT_EQ(std::accumulate(waits.begin(), waits.end(), 0), c.milliseconds);
  }
}

}  // namespace
}  // namespace jidelna
