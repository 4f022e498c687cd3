#pragma once
// A school whose terminals hold this week: two card holders and a diner without a card, a holiday inside
// the window, and the stand-in terminal program loaded by a real full send.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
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
  static constexpr const char* kNow = "27.01.2027 07:45:03";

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
    // A pause ends as soon as the stand-in has answered, and after a few milliseconds when it does not,
    // so even the web exchange's fifty polls without an answer take a quarter of a second.
    env.pauses.OnPause([status = env.terminalDir / kStatusFile](int ms) {
      for (int i = 0; ms > 0 && i < 5 && !std::filesystem::exists(status); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    });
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
    ASSERT_TRUE(CanWriteTerminalMarker(env.Marker()));
    ASSERT_TRUE(WriteTerminalMarker(env.Marker(), {sent, "07:00:00", monday}));
  }

  std::vector<std::string> Texts() const { return env.messages.Texts(); }
  std::filesystem::path WebLog() const { return env.root / "c" / "terminal.lin"; }
  // The labels of the log's entries in order: what follows "dd.mm.yyyy hh:mm:ss" on an entry's line.
  static std::vector<std::string> Labels(const std::vector<std::string>& log) {
    std::vector<std::string> labels;
    for (const std::string& line : log)
      if (line.size() >= 19 && line[2] == '.' && line[5] == '.' && line[10] == ' ' && line[13] == ':' &&
          line[16] == ':')
        labels.push_back(line.substr(19));
    return labels;
  }

  TerminalSurroundings env{EncodeDateTime(2027, 1, 27, 7, 45, 3)};
  TerminalSchool school{env.root / "data20262027", 2026};
};

}  // namespace jidelna::test
