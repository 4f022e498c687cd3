#pragma once
// A school whose terminals hold this week: two card holders and a diner without a card, a holiday inside
// the window, and the stand-in terminal program loaded by a real full send.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <string>
#include <vector>

#include "app/terminal/terminal_exchange.h"
#include "app/terminal/terminal_handover.h"
#include "app/terminal/terminal_marker.h"
#include "app/terminal/terminal_single.h"
#include "platform/progress.h"
#include "tests/app/terminal/fixtures/terminal_fake.h"
#include "tests/app/terminal/fixtures/terminal_school.h"

namespace jidelna::test {

inline TDateTime Jan(int day) { return EncodeDate(2027, 1, day); }
inline TDateTime Feb(int day) { return EncodeDate(2027, 2, day); }

// Wednesday 27 January 2027: the window runs from Monday 25 January to Sunday 7 February, with the
// weekends 30/31 January and 6/7 February and the holiday of 28 January.
class TerminalSingleTest : public testing::Test {
 protected:
  static constexpr const char* kNow = "27.1.2027 7:45:03";

  TerminalSingleTest() {
    school.AddHoliday(28, 1);
    school.AddDiner(1, Cp("Žluťoučký kůň"), "CARD0001", "5", {}, true);
    school.AddDiner(2, Cp("Bez Karty"), "");
    school.AddDiner(3, Cp("Svoboda Petr"), "CARD0003", "2");
    school.SetDay(1, Jan(26), "X", "2");
    school.SetDay(1, Jan(27), " ", "3");
    school.SetDay(1, Jan(29), "S", "0");
    school.SetDay(1, Feb(1), "i", "1");
    school.SetDay(1, Jan(25), "X", "0", 2);  // kind 2 is not the terminals' business
  }

  // What the terminals hold for diner 1 after the full send of the setup.
  static std::string Record1() {
    return "Q0001CARD00014" "103*0**01111**" + std::string(28, '*') + "Zlutouckykun  ";
  }
  static std::string Record3() {
    return "Q0001CARD00032" "111*1**11111**" + std::string(28, '*') + "SvobodaPetr   ";
  }

  // The full send of today (a marker left by an earlier one is dropped first): the marker and the
  // stand-in's records; the messages, the stand-in's journal and the log start empty after it.
  void SendAll() {
    std::filesystem::remove(env.Marker());
    RecordedProgress progress;
    TerminalExchange exchange(school.database, env.terminalSetting, 2026, progress);
    ASSERT_TRUE(exchange.Odeslani());
    env.messages.Clear();
    std::filesystem::remove(env.terminalDir / "fake_terminal.journal");
    std::filesystem::remove(env.Log());
  }
  void WriteMarker(TDateTime sent, TDateTime monday) {
    ASSERT_EQ(TerminalMarkerWriteProblem(env.Marker()), "");
    ASSERT_TRUE(WriteTerminalMarker(env.Marker(), {sent, "07:00:00", monday}));
  }

  std::vector<std::string> Texts() const { return env.messages.Texts(); }
  std::filesystem::path WebLog() const { return env.root / "c" / "terminal.lin"; }
  // The labels of the log's entries in order: what follows the stamp "d.M.yyyy H:mm:ss" on an entry's line.
  static std::vector<std::string> Labels(const std::vector<std::string>& log) {
    static const std::regex stamp(R"(^\d{1,2}\.\d{1,2}\.\d{4} \d{1,2}:\d{2}:\d{2}( .*)$)");
    std::vector<std::string> labels;
    std::smatch match;
    for (const std::string& line : log)
      if (std::regex_match(line, match, stamp)) labels.push_back(match[1]);
    return labels;
  }

  TerminalSurroundings env{EncodeDateTime(2027, 1, 27, 7, 45, 3)};
  TerminalSchool school{env.root / "data20262027", 2026};
};

}  // namespace jidelna::test
