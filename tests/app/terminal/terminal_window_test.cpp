// The "Terminál" dialog over the exchange: its controls, its buttons, that a running exchange cannot be
// started twice, and that the close box leaves a wait as a failed exchange.
#include <gtest/gtest.h>
#include <unistd.h>

#include <QGroupBox>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <filesystem>

#include "app/terminal/terminal_log.h"
#include "app/terminal/terminal_messages.h"
#include "app/terminal/tfterminal.h"
#include "dbf/paths.h"
#include "platform/codec_qt.h"
#include "platform/pause.h"
#include "tests/app/terminal/fixtures/terminal_fake.h"
#include "tests/app/terminal/fixtures/terminal_school.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;
using test::Cp;
using test::FakeTerminal;
using test::WriteLinesTo;

class TerminalDialogTest : public testing::Test {
 protected:
  void SetUp() override {
    school.AddDiner(1, "Novak Jan", "CARD0001", "1");
    // The dialog reads the terminal directory from jidelna.ini in the working directory when shown.
    WriteLinesTo(env.root / "jidelna.ini", {"[Lusena]", "cesta=c:\\lusena\\term\\"});
    previousDir_ = fs::current_path();
    fs::current_path(env.root);
    window.show();
  }
  void TearDown() override { fs::current_path(previousDir_); }

  test::TerminalSurroundings env{EncodeDateTime(2027, 1, 27, 7, 45, 3)};
  test::TerminalSchool school{env.root / "data20262027", 2026};
  TFterminal window{school.database, 2026};

 private:
  fs::path previousDir_;
};

TEST_F(TerminalDialogTest, OpensWithItsControls) {
  EXPECT_EQ(window.cestaTerminalu, "c:\\lusena\\term\\");
  EXPECT_EQ(window.windowTitle(), ToQString(Cp("Terminál")));
  EXPECT_EQ(window.ItemIndex(), 0);
  const auto items = window.suiRadioGroup1->findChildren<QRadioButton*>();
  ASSERT_EQ(items.size(), 3);
  EXPECT_EQ(items[0]->text(), ToQString(Cp("Aktualizace z terminálu")));
  EXPECT_EQ(items[1]->text(), ToQString(Cp("Příjem z terminálu")));
  EXPECT_EQ(items[2]->text(), ToQString(Cp("Odeslání do terminálu")));
  EXPECT_EQ(window.suiButton2->text(), "Zpet");
  EXPECT_TRUE(window.suiButton3->isEnabled());
  EXPECT_TRUE(window.suiButton4->isEnabled());
  EXPECT_FALSE(window.suiProgressBar1->isVisible());
  EXPECT_EQ(window.findChild<QPushButton*>("suiButton3"), window.suiButton3);
}

TEST_F(TerminalDialogTest, OkRunsTheChosenItemAndStaysOpen) {
  FakeTerminal fake(env.terminalDir);
  window.suiButton1->click();  // update: nothing was sent yet
  EXPECT_EQ(env.messages.Texts(), std::vector<std::string>{Cp("Nebylo provedeno odeslání do terminalu")});
  EXPECT_EQ(env.messages.Shown().back().caption, "Jidelna");

  env.messages.Clear();
  window.SetItemIndex(2);
  window.suiButton1->click();
  EXPECT_EQ(env.messages.Texts(), std::vector<std::string>{Cp("Přenos (odeslání) bez chyby. Odesláno 1")});
  EXPECT_TRUE(window.suiProgressBar1->isVisible());
  EXPECT_TRUE(window.isVisible());
  EXPECT_TRUE(fs::exists(env.Marker()));

  env.messages.Clear();
  window.SetItemIndex(1);
  window.suiButton1->click();
  EXPECT_EQ(env.messages.Texts(), std::vector<std::string>{Cp("Přenos (příjem) bez chyby. Počet 1")});
  EXPECT_FALSE(fs::exists(env.Marker()));
  // A good receive leaves the bar full.
  EXPECT_GT(window.suiProgressBar1->maximum(), 0);
  EXPECT_EQ(window.suiProgressBar1->value(), window.suiProgressBar1->maximum());
}

// A send or a receive that fails does not leave the bar standing full as if it had gone through.
TEST_F(TerminalDialogTest, AFailedExchangeLeavesTheBarEmpty) {
  FakeTerminal fake(env.terminalDir);
  env.pauses.OnPause([](int ms) { FakeTerminal::PassForAll(ms); });
  for (const auto& [item, control] : {std::pair{2, "no-answer"}, {2, "count-delta 1"}, {1, "count-delta 1"}}) {
    SCOPED_TRACE(control);
    fake.Control({});
    if (item == 1) {
      window.SetItemIndex(2);
      window.suiButton1->click();
      ASSERT_TRUE(fs::exists(env.Marker()));
    }
    fake.Control({control});
    env.messages.Clear();
    window.SetItemIndex(item);
    window.suiButton1->click();
    ASSERT_EQ(env.messages.Texts().size(), 1u);
    EXPECT_EQ(env.messages.Shown()[0].icon, MessageIcon::Stop) << env.messages.Texts()[0];
    EXPECT_EQ(window.suiProgressBar1->value(), window.suiProgressBar1->minimum());
  }
}

TEST_F(TerminalDialogTest, AWaitingExchangeCannotBeStartedAgainNorEscaped) {
  FakeTerminal fake(env.terminalDir);
  window.SetItemIndex(2);
  bool checked = false;
  env.pauses.OnPause([&](int ms) {
    if (!checked) {
      checked = true;
      EXPECT_TRUE(window.Busy());
      for (QPushButton* b : {window.suiButton1, window.suiButton2, window.suiButton3, window.suiButton4})
        EXPECT_FALSE(b->isEnabled()) << b->objectName().toStdString();
      window.suiButton1Click();  // a click that got through anyway
      window.suiButton3Click();
      window.suiButton2Click();
      window.reject();
      EXPECT_TRUE(window.isVisible());
    }
    FakeTerminal::PassForAll(ms);
  });
  window.suiButton1->click();
  ASSERT_TRUE(checked);
  EXPECT_EQ(fake.Requests().size(), 1u);
  EXPECT_EQ(env.messages.Texts(), std::vector<std::string>{Cp("Přenos (odeslání) bez chyby. Odesláno 1")});
  EXPECT_FALSE(window.Busy());
  for (QPushButton* b : {window.suiButton1, window.suiButton2, window.suiButton3, window.suiButton4})
    EXPECT_TRUE(b->isEnabled()) << b->objectName().toStdString();

  window.suiButton2->click();
  EXPECT_FALSE(window.isVisible());
}

// The terminals answer a receive only after ten seconds; the close box clicked two seconds into the wait
// ends it: the receive fails as when no status comes (its message and log line), nothing is taken (the
// marker, which a receive deletes, stays as it was), and the window closes.
TEST_F(TerminalDialogTest, TheCloseBoxLeavesTheReceiveAsAFailedOne) {
  FakeTerminal fake(env.terminalDir);
  window.SetItemIndex(2);
  window.suiButton1->click();
  ASSERT_TRUE(fs::exists(env.Marker()));
  const std::vector<std::string> marker = test::ReadLinesOf(env.Marker());
  fake.Control({"delay 10000"});
  env.messages.Clear();

  long long waited = 0;
  env.pauses.OnPause([&](int ms) {
    waited += ms;
    if (waited >= 2000 && window.Busy() && !WaitsLeft()) window.close();
    FakeTerminal::PassForAll(ms);
  });
  window.SetItemIndex(1);
  window.suiButton1->click();
  EXPECT_EQ(env.messages.Texts(), std::vector<std::string>{kMsgReceiveNoStatus});
  EXPECT_FALSE(window.isVisible());
  EXPECT_FALSE(window.Busy());
  EXPECT_FALSE(WaitsLeft());
  EXPECT_LT(waited, 10000);
  EXPECT_EQ(test::ReadLinesOf(env.Marker()), marker);
  const std::vector<std::string> log = env.LogLines();
  EXPECT_NE(std::find_if(log.begin(), log.end(),
                         [](const std::string& line) { return line.find(kLogNoStatus) != std::string::npos; }),
            log.end());
}

TEST_F(TerminalDialogTest, StopAndStartSwapTheirButtons) {
  FakeTerminal fake(env.terminalDir);
  window.suiButton3->click();
  EXPECT_FALSE(window.suiButton3->isEnabled());
  EXPECT_TRUE(window.suiButton4->isEnabled());
  EXPECT_TRUE(fs::exists(env.terminalDir / "tavmos.sta"));
  EXPECT_FALSE(fake.Running());

  window.suiButton4->click();
  EXPECT_TRUE(window.suiButton3->isEnabled());
  EXPECT_FALSE(window.suiButton4->isEnabled());
  EXPECT_TRUE(env.messages.Texts().empty());
}

TEST_F(TerminalDialogTest, ATableErrorEndsTheExchangeWithItsMessage) {
  for (const fs::directory_entry& e : fs::directory_iterator(env.root / "data20262027"))
    if (SameTextAscii(e.path().filename().string(), "ZACI.DBF")) fs::remove(e.path());
  window.SetItemIndex(2);
  window.suiButton1->click();
  ASSERT_EQ(env.messages.Shown().size(), 1u);
  EXPECT_EQ(env.messages.Shown()[0].icon, MessageIcon::Stop);
  EXPECT_FALSE(env.messages.Texts()[0].empty());  // the table layer's own message
  EXPECT_FALSE(window.Busy());
  EXPECT_TRUE(window.suiButton1->isEnabled());
  EXPECT_FALSE(fs::exists(env.Marker()));
}

}  // namespace
}  // namespace jidelna
