// The unattended exchange of the Internet window ("Automat" and Timer1, fired by hand): it acts only while
// the program is minimised, and while the terminals hold their fourteen days it reads the diners with
// changes in those days from the stand-in terminals and sends them back.
#include <QPushButton>
#include <gtest/gtest.h>

#include "app/terminal/terminal_exchange.h"
#include "platform/text_files.h"
#include "app/terminal/terminal_log.h"
#include "app/terminal/terminal_messages.h"
#include "dbf/paths.h"
#include "platform/progress.h"
#include "tests/app/web/web_download_fixture.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;
using test::Cp;
using test::FakeTerminal;

TDateTime Jan(int day) { return EncodeDate(2027, 1, day); }
TDateTime Feb(int day) { return EncodeDate(2027, 2, day); }

class WebUnattendedTest : public test::WebDownloadWindowTest {
 protected:
  void SetUp() override {
    WebDownloadWindowTest::SetUp();
    school->AddDiner(1, Cp("Žák Jedna"), "CARD0001");
    school->AddDiner(2, Cp("Bez Karty"), "");
    school->AddDiner(3, Cp("Žák Tři"), "CARD0003");
  }

  bool Paused2000() const {
    for (int ms : env.pauses.Pauses())
      if (ms == 2000) return true;
    return false;
  }
  bool WebLogExists() const { return fs::exists(LocalPath(kTerminalWebLogFile)); }
};

TEST_F(WebUnattendedTest, GoesThroughTheTerminalsWhileTheyHoldTheDaysAndStopsWhenRestored) {
  FakeTerminal fake(env.terminalDir);
  RecordedProgress progress;
  ASSERT_TRUE(TerminalExchange(school->database, env.terminalSetting, 2026, progress).Odeslani());
  env.messages.Clear();
  fs::remove(env.terminalDir / "fake_terminal.journal");
  // Since the send (window 25 January - 7 February) diner 1 cancelled Monday at a terminal.
  fake.Control({"activity CARD0001:1:0"});
  AddChange(1, Feb(2), "1", "0");   // inside the window
  AddChange(2, Jan(29), "1", "0");  // inside, but no card: not the terminals' business
  AddChange(3, Feb(15), "1", "2");  // after the window: straight into the rows

  InWindow([&] {
    window->suiButton4->click();
    EXPECT_TRUE(window->isMinimized());
    EXPECT_EQ(Title(), "Automat");
    EXPECT_TRUE(Paused2000());
    EXPECT_TRUE(window->Timer1.Active());
    EXPECT_EQ(Unread(), "0");

    // Restored: the next tick ends the exchange and applies nothing.
    AddChange(3, Feb(16), "1", "0");
    window->showNormal();
    EXPECT_EQ(timers.FireActive(), 1);
    EXPECT_FALSE(window->Timer1.Active());
    EXPECT_EQ(Title(), "");
    EXPECT_EQ(Unread(), "1");
  });

  const auto requests = fake.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0], std::vector<std::string>{"P0001CARD0001"});
  ASSERT_EQ(requests[1].size(), 1u);
  // The terminals' Monday cancellation kept, the web's Tuesday of the second week sent.
  EXPECT_EQ(requests[1][0].substr(0, 13), "Q0001CARD0001");
  EXPECT_EQ(requests[1][0].substr(14, 14), "01111**10111**");
  struct Expect {
    int id;
    TDateTime day;
    const char* den;
    const char* jidlo;
  } expected[] = {{1, Jan(25), "T", "0"}, {1, Feb(2), "i", "0"}, {2, Jan(29), "i", "0"}, {3, Feb(15), "", "2"},
                  {3, Feb(16), "", ""}};
  for (const Expect& e : expected) {
    EXPECT_EQ(school->GetDay(e.id, e.day).den, e.den) << e.id << " " << FormatDate(e.day);
    EXPECT_EQ(school->GetDay(e.id, e.day).jidlo, e.jidlo) << e.id << " " << FormatDate(e.day);
  }
  EXPECT_EQ(school->Changes().size(), 3u);
  EXPECT_TRUE(env.messages.Texts().empty());
  const auto script = LoadTextLines(env.root / "ai.txt");
  ASSERT_TRUE(script);
  EXPECT_EQ(script->front(), "BEGIN;");
}

// A read that fails is not followed by a write, which would wipe out what the terminals took since the send;
// the diner's change in the terminals' days waits unread on the server and reaches the terminals with the
// next tick, while the other changes go in at once.
TEST_F(WebUnattendedTest, ADinerWhoseReadFailsGetsHisChangeWithTheNextTick) {
  FakeTerminal fake(env.terminalDir);
  RecordedProgress progress;
  ASSERT_TRUE(TerminalExchange(school->database, env.terminalSetting, 2026, progress).Odeslani());
  env.messages.Clear();
  fs::remove(env.terminalDir / "fake_terminal.journal");
  fake.Control({"truncate 27"});
  AddChange(1, Feb(2), "1", "0");   // inside the window
  AddChange(3, Feb(15), "1", "2");  // after the window

  InWindow([&] {
    window->suiButton4->click();
    EXPECT_EQ(fake.Requests(), (std::vector<std::vector<std::string>>{{"P0001CARD0001"}}));
    EXPECT_EQ(school->GetDay(1, Feb(2)).den, "");
    EXPECT_EQ(school->GetDay(3, Feb(15)).jidlo, "2");
    EXPECT_EQ(Unread(), "1");
    // The school is not marked read while one of its changes waits.
    EXPECT_EQ(Scalar("SELECT precteno IS NULL FROM skola WHERE ICO='" + keyText_ + "'"), "1");
    EXPECT_TRUE(window->Timer1.Active());

    fake.Control({});
    EXPECT_EQ(timers.FireActive(), 1);
    EXPECT_TRUE(window->Timer1.Active());
  });

  const auto requests = fake.Requests();
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[1], std::vector<std::string>{"P0001CARD0001"});
  ASSERT_EQ(requests[2].size(), 1u);
  EXPECT_EQ(requests[2][0].substr(0, 13), "Q0001CARD0001");
  EXPECT_EQ(requests[2][0].substr(14, 14), "11111**10111**");
  EXPECT_EQ(school->GetDay(1, Feb(2)).den, "i");
  EXPECT_EQ(school->GetDay(1, Feb(2)).jidlo, "0");
  EXPECT_EQ(Unread(), "0");
  EXPECT_EQ(school->Changes().size(), 2u);
  EXPECT_EQ(Scalar("SELECT precteno IS NULL FROM skola WHERE ICO='" + keyText_ + "'"), "0");
  EXPECT_TRUE(env.messages.Texts().empty());
}

// A marker whose days cannot be read: nothing may go to the terminals or over their days, so the exchange
// stops with the message.
TEST_F(WebUnattendedTest, ADamagedMarkerStopsTheExchange) {
  test::WriteLinesTo(env.Marker(), {"20270127"});
  AddChange(1, Feb(2), "1", "0");

  InWindow([&] {
    window->suiButton4->click();
    EXPECT_FALSE(window->Timer1.Active());
    EXPECT_EQ(Title(), "");
  });

  EXPECT_EQ(env.messages.Texts(), std::vector<std::string>{kMsgMarkerDamaged});
  EXPECT_EQ(Unread(), "1");
  EXPECT_EQ(school->GetDay(1, Feb(2)).den, "");
}

TEST_F(WebUnattendedTest, WithoutTheMarkerTicksLeaveTheTerminalsAloneAndAnErrorStopsThem) {
  AddChange(1, Feb(1), "1", "0");
  AddChange(1, EncodeDate(2026, 12, 15), "0", "2");  // more than 33 days old: near, yet no terminals to ask

  InWindow([&] {
    window->suiButton4->click();
    EXPECT_EQ(Unread(), "0");
    EXPECT_TRUE(window->Timer1.Active());

    // Nothing unread: the tick only arms the timer again.
    fs::remove(env.root / "ai.txt");
    EXPECT_EQ(timers.FireActive(), 1);
    EXPECT_TRUE(window->Timer1.Active());
    EXPECT_FALSE(fs::exists(env.root / "ai.txt"));

    // An unreachable server ends the exchange with its message.
    connection.Close();
    WebDbSettings unreachable = settings_;
    unreachable.port = 1;
    connection.SetSettings(unreachable);
    EXPECT_EQ(timers.FireActive(), 1);
    EXPECT_FALSE(window->Timer1.Active());
    EXPECT_EQ(Title(), "");
    EXPECT_EQ(env.messages.Texts().size(), 1u);
  });

  EXPECT_EQ(school->GetDay(1, Feb(1)).den, "i");
  EXPECT_EQ(school->GetDay(1, EncodeDate(2026, 12, 15)).jidlo, "2");
  EXPECT_FALSE(WebLogExists());
}

}  // namespace
}  // namespace jidelna
