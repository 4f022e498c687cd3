// The Internet window: its components and controls, what it reads when shown, and its SQL error handler.
#include <QApplication>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "app/web/tfinternet.h"
#include "app/web/web_error_log.h"
#include "platform/clock.h"
#include "platform/codec_qt.h"
#include "platform/qt/scripted_messages.h"
#include "tests/app/web/web_test_server.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;

class TFinternetTest : public testing_web::WebServerTest {
 protected:
  // The base SetUp runs first because keyText_, used for the directory name, is set there. The key
  // carries the process id, so parallel runs get separate directories.
  void SetUp() override {
    WebServerTest::SetUp();
    dir_ = fs::temp_directory_path() / ("jidelna-tfinternet-" + keyText_);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    connection_.SetSettings(settings_);
    // Both files the window touches live in the test's own directory, which TearDown removes.
    window_.settingsFile = (dir_ / "jidelna.ini").string();
    window_.errorLogFile = (dir_ / "inter.err").string();
  }
  // The directory goes before the base TearDown deletes the server rows of the key.
  void TearDown() override {
    fs::remove_all(dir_);
    WebServerTest::TearDown();
  }

  fs::path dir_;
  // Now() in the window's error handler follows this clock. That is why the log block below reads
  // DL 5.9.2013 7:05:09.
  FixedClock clock_{EncodeDateTime(2013, 9, 5, 7, 5, 9)};
  ScriptedMessages messages_;
  WebConnection connection_;
  // Members are built in declaration order, so connection_ exists before the window that takes it.
  TFinternet window_{nullptr, connection_};
};

// Qt appends a set display name to every window title: once the window has closed, none is set.
TEST_F(TFinternetTest, ClosingItLeavesEveryWindowItsOwnTitle) {
  // The modal hook clicks Zpět, which closes the window, so ShowModal returns.
  messages_.OnModal([&](QDialog&) { window_.suiButton3->click(); });
  Messages().ShowModal(window_);
  EXPECT_EQ(QApplication::applicationDisplayName(), "");
}

TEST_F(TFinternetTest, CarriesItsControlsAndComponents) {
  EXPECT_EQ(window_.objectName(), "TFinternet");
  EXPECT_EQ(window_.windowTitle(), "Internet");
  const std::pair<QPushButton*, const char*> buttons[] = {{window_.suiButton4, "Automat"},
                                                          {window_.suiButton2, "příjem"},
                                                          {window_.suiButton1, "odeslání"},
                                                          {window_.suiButton3, "Zpět"}};
  for (const auto& [button, caption] : buttons) EXPECT_EQ(button->text(), QString::fromUtf8(caption));
  EXPECT_EQ(window_.findChild<QPushButton*>("suiButton1"), window_.suiButton1);
  EXPECT_EQ(window_.Label1->text(), QString::fromUtf8("Odesílám data na internet..."));
  // 600000 ms is ten minutes. The timer must not run until something starts it.
  EXPECT_EQ(window_.Timer1.Interval(), 600000);
  EXPECT_FALSE(window_.Timer1.Active());
  EXPECT_FALSE(connection_.Connected());
}

TEST_F(TFinternetTest, ShowingSetsTheSizeAndReadsTheTerminalFolder) {
  // The INI is written before the window is shown, since showing reads the terminal folder from
  // [Lusena] cesta.
  std::ofstream(dir_ / "jidelna.ini", std::ios::binary) << "[Lusena]\r\ncesta=c:\\lusena\\\r\n";
  messages_.OnModal([&](QDialog&) {
    EXPECT_EQ(window_.size(), QSize(460, 110));
    EXPECT_EQ(window_.cestaTerminalu, "c:\\lusena\\");
    EXPECT_FALSE(window_.Label1->isVisible());
    EXPECT_FALSE(window_.suiProgressBar1->isVisible());
    EXPECT_FALSE(window_.suiProgressBar2->isVisible());
    window_.suiButton3->click();
    EXPECT_FALSE(window_.isVisible());
  });
  Messages().ShowModal(window_);
  EXPECT_EQ(messages_.UnusedHandlers(), 0u);
}

TEST_F(TFinternetTest, AFailedStatementIsLoggedToldAndClosesTheWindow) {
  bool stopped = false;
  messages_.OnModal([&](QDialog&) {
    // The timer is started here so the check below can see the error handler stop it.
    window_.Timer1.Start();
    window_.ZSQLProcessor1.Clear();
    // The first statement succeeds and the second fails, so the error reports index 1. The stop_od
    // change from the first statement stays on the server, as the check after ShowModal shows.
    window_.ZSQLProcessor1.Add("UPDATE skola SET stop_od='07:00' WHERE ICO='" + keyText_ + "';");
    window_.ZSQLProcessor1.Add("UPDATE nosuchtable SET x=1;");
    try {
      window_.ZSQLProcessor1.Execute();
    } catch (const WebScriptError& e) {
      stopped = e.Index() == 1;
    }
    EXPECT_FALSE(window_.isVisible());
    EXPECT_FALSE(window_.Timer1.Active());
  });
  Messages().ShowModal(window_);
  EXPECT_TRUE(stopped);
  // The failure leaves the connection closed.
  EXPECT_FALSE(connection_.Connected());
  EXPECT_EQ(Scalar("SELECT stop_od FROM skola WHERE ICO='" + keyText_ + "'"), "07:00");
  ASSERT_EQ(messages_.Texts().size(), 1u);
  EXPECT_EQ(messages_.Shown()[0].caption, "Jidelna");
  EXPECT_EQ(messages_.Shown()[0].icon, MessageIcon::Warning);
  std::ifstream log(dir_ / "inter.err", std::ios::binary);
  std::string first, second, third;
  // The block starts with CR LF, so the first line read is empty. getline keeps the trailing CR of
  // each line.
  std::getline(log, first);
  std::getline(log, second);
  std::getline(log, third);
  EXPECT_EQ(second, "DL 5.9.2013 7:05:09\r");
  EXPECT_EQ(third, "radek 1\r");
}

// Without ShowModal the window is never shown. A failing script still shows one message and writes
// inter.err.
TEST_F(TFinternetTest, AHiddenInstanceRunsItsScriptAndStaysHidden) {
  window_.ZSQLProcessor1.Add("select * from nosuchtable");
  EXPECT_THROW(window_.ZSQLProcessor1.Execute(), WebScriptError);
  EXPECT_FALSE(window_.isVisible());
  EXPECT_EQ(messages_.Texts().size(), 1u);
  EXPECT_TRUE(fs::exists(dir_ / "inter.err"));
}

}  // namespace
}  // namespace jidelna
