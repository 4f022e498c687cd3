// Every window the main menu reaches, opened over the sample school as a newcomer sees it (an office
// screen of 1366 x 900, the default fonts): no title, cell, label, button or field text is cut, the
// per-diner grid scrolls to day 31 with its captions in view, and the class grid shows every day of a
// 31-day month.
#include <QApplication>
#include <QHeaderView>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "app/diners/tfkarta.h"
#include "app/diners/tfkartatisk.h"
#include "app/settings/ini_file.h"
#include "app/masterdata/tftridy.h"
#include "app/school_year/tfnovyrok.h"
#include "billing/payment_files/tfbanka.h"
#include "billing/payment_files/tfsporo.h"
#include "app/orders/day_grid.h"
#include "app/orders/class_day_grid.h"
#include "app/orders/tfodhltridy.h"
#include "app/orders/tfodhltrsez.h"
#include "app/orders/tfodhlzaka.h"
#include "app/orders/tfprehledtr.h"
#include "app/search/search_form.h"
#include "app/main_window/tform1.h"
#include "program/billing_wiring.h"
#include "billing/calculation/tfdisketa.h"
#include "dbf/datetime.h"
#include "platform/clock.h"
#include "platform/codec.h"
#include "platform/codec_qt.h"
#include "platform/data_controls/db_edits.h"
#include "platform/data_controls/db_grid.h"
#include "platform/qt/scripted_messages.h"
#include "platform/shell.h"
#include "tools/lib/installation.h"
#include "tests/program/windows/fixtures/text_fit.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;
using testing::IsEmpty;
using testing_fit::GridsThatScrollWithRoomLeft;
using testing_fit::TextsThatDoNotFit;

std::string U(const char* utf8) { return Utf8ToCp1250(utf8); }

// The diner whose account is the longest text of the card.
constexpr const char* kAccountDiner = "Nováková Kateřina";
constexpr const char* kAccount = "656895-1281624033";
// A Monday of December: the month has 31 days (in 2008-2009 the windows show the school year's December).
const TDateTime kToday = EncodeDate(2013, 12, 9);

// The sample installation as make_installation --sample leaves it, shared by the tests; the windows
// change nothing in it.
class WindowsTest : public testing::Test {
 protected:
  // The school years of the sample: the one chosen at first, and the one with the terminals and the web.
  static constexpr int kFirstYear = 1;     // 2008-2009
  static constexpr int kTerminalYear = 6;  // 2013-2014

  static void SetUpTestSuite() {
    folder_ = new fs::path(fs::temp_directory_path() / ("jidelna-windows-" + std::to_string(::getpid())));
    fs::remove_all(*folder_);
    MakeSampleInstallation(*folder_, SampleSchoolOptions{});
  }
  static void TearDownTestSuite() {
    fs::remove_all(*folder_);
    delete folder_;
  }

  void SetUp() override {
    previous_ = fs::current_path();
    fs::current_path(*folder_);
  }
  void TearDown() override {
    Stop();
    SetTerminalFolder("terminal\\");
    fs::current_path(previous_);
  }

  // The program started in a school year, its windows made as the program entry makes them.
  void Start(int yearIndex) {
    Stop();
    IniFile settings("jidelna.ini");
    settings.WriteString("TFrok", "suiComboBox1_ItemIndex", std::to_string(yearIndex));
    settings.UpdateFile();
    form_ = std::make_unique<TForm1>();
    Form1 = form_.get();
    ClassList();
    new TFdisketa(form_.get());
    WireBillingWindows(*form_);
    form_->show();
    messages_.Clear();
    Answer();
  }
  void Stop() {
    form_.reset();
    Form1 = nullptr;
  }
  void ExpectNothingCut() {
    for (const auto& [window, lines] : cut_) EXPECT_THAT(lines, IsEmpty()) << window;
  }

  static void SetTerminalFolder(const std::string& folder) {
    IniFile settings("jidelna.ini");
    settings.WriteString("Lusena", "cesta", folder);
    settings.UpdateFile();
  }

  // Every window shown modally is answered as a newcomer would: the work of the window done (a diner or a
  // class loaded, a picker opened), its texts checked, a search answered with the diner, a class list
  // with "OK". A window that `special_` takes is left to it.
  void Answer() {
    messages_.OnModal([this](QDialog& window) {
      Answer();
      if (special_ && special_(window)) return;
      Work(window);
      Check(window);
      for (const std::string& line : GridsThatScrollWithRoomLeft(window))
        cut_[window.metaObject()->className()].push_back(line);
      if (auto* search = qobject_cast<TSearchForm2*>(&window)) {
        search->edtemplate->setText(ToQString(U(kAccountDiner)));
        // Another school year has other diners: the first listed then.
        if (search->ListCount() == 0) search->edtemplate->clear();
        search->btok->click();
      } else if (auto* list = qobject_cast<TFtridy*>(&window)) {
        list->suiButton1->click();
      }
    });
  }
  // The window of this class goes to `act` instead.
  template <class Window>
  void Special(std::function<void(Window&)> act) {
    special_ = [act](QDialog& window) {
      auto* w = qobject_cast<Window*>(&window);
      if (w) act(*w);
      return w != nullptr;
    };
  }
  static void Work(QDialog& window);
  void Check(QWidget& window) {
    QApplication::processEvents();
    const std::string name = window.metaObject()->className();
    for (const std::string& line : TextsThatDoNotFit(window)) cut_[name].push_back(line);
    checked_.push_back(name);
  }
  fs::path previous_;
  static fs::path* folder_;
  FixedClock clock_{kToday};
  ScriptedMessages messages_;
  RecordedShell shell_;
  std::unique_ptr<TForm1> form_;
  std::function<bool(QDialog&)> special_;
  std::map<std::string, std::vector<std::string>> cut_;
  std::vector<std::string> checked_;
};

fs::path* WindowsTest::folder_ = nullptr;

// What a newcomer does in a window before looking at it: a diner or a class loaded, a picker opened.
void WindowsTest::Work(QDialog& window) {
  if (auto* w = qobject_cast<TFodhlzaka*>(&window)) {
    w->suiButton1->click();
    w->Button17->click();
  } else if (auto* w = qobject_cast<TFodhlTRsez*>(&window)) {
    w->suiButton3->click();
    w->suiButton1->click();
  } else if (auto* w = qobject_cast<TFprehledTR*>(&window)) {
    w->suiButton5->click();
    w->suiButton3->click();
    w->suiButton1->click();
  } else if (auto* w = qobject_cast<TFodhltridy*>(&window)) {
    w->suiButton3->click();
  } else if (auto* w = qobject_cast<TFkarta*>(&window)) {
    w->suiButton3->click();
  } else if (auto* w = qobject_cast<TFkartaTisk*>(&window)) {
    w->suiButton3->click();
  }
}

TEST_F(WindowsTest, EveryWindowOfTheMenuShowsItsTextsWhole) {
  for (const int year : {kFirstYear, kTerminalYear}) {
    SCOPED_TRACE("school year index " + std::to_string(year));
    Start(year);
    Check(*form_);
    for (QAction* top : form_->menuBar()->actions()) {
      for (QAction* item : top->menu()->actions()) {
        const std::string name = item->objectName().toStdString();
        // "Opravdu" ends the program; the terminals and the web are open in their school year only.
        if (item->isSeparator() || !item->isVisible() || name == "Opravdu1") continue;
        if (year != kTerminalYear && (name == "Terminl1" || name == "Internet1")) continue;
        EXPECT_TRUE(item->isEnabled()) << name;
        const size_t before = checked_.size();
        item->trigger();
        QApplication::processEvents();
        if (name != "Popisprogramu1" && name != "Kontrolanovverze1") {
          EXPECT_GT(checked_.size(), before) << name << " opened no window";
        }
      }
    }
  }
  ExpectNothingCut();
  // The pickers and the windows behind buttons were looked at too.
  for (const char* window :
       {"jidelna::TSearchForm2", "jidelna::TFtridy", "jidelna::TFkarta", "jidelna::TFkartaTisk", "jidelna::TFhistorie",
        "jidelna::TFctecka", "jidelna::TFodhlzaka", "jidelna::TFodhlTRsez", "jidelna::TFprehledTR", "jidelna::TFterminal",
        "jidelna::TFinternet", "jidelna::TFjidelnicek", "jidelna::TFvyucto", "jidelna::TFzaplaSpo"})
    EXPECT_NE(std::find(checked_.begin(), checked_.end(), window), checked_.end()) << window;
}

// Both layouts of the per-diner grid in a window narrower than the month: scrolled to its end, day 31 is in
// view with the day and month captions above it and the row captions at its left.
TEST_F(WindowsTest, PerDinerGridScrollsToDay31WithItsCaptionsInView) {
  for (const std::string terminalFolder : {"terminal\\", ""}) {
    SCOPED_TRACE("terminal folder '" + terminalFolder + "'");
    SetTerminalFolder(terminalFolder);
    Start(kFirstYear);
    bool looked = false;
    Special<TFodhlzaka>([&](TFodhlzaka& w) {
      Work(w);
      DayGrid& grid = *w.JvgStringGrid1;
      ASSERT_TRUE(grid.isVisible());
      ASSERT_EQ(grid.columnCount(), 32);
      EXPECT_EQ(grid.CellText(0, 31), "31");
      Check(w);
      w.resize(480, w.height());
      QApplication::processEvents();
      EXPECT_GT(grid.horizontalScrollBar()->maximum(), 0) << "the month is wider than the window";
      grid.horizontalScrollBar()->setValue(grid.horizontalScrollBar()->maximum());
      QApplication::processEvents();

      const QRect shown = grid.viewport()->rect();
      const QRect day31 = grid.visualRect(grid.model()->index(2, 31));
      EXPECT_TRUE(shown.contains(day31)) << "day 31 is not in view";
      const QRect day1 = grid.visualRect(grid.model()->index(2, 1));
      EXPECT_FALSE(shown.intersects(day1)) << "the grid did not scroll";
      // The captions: day and month above day 31, the row names at the left of the rows.
      QTableView& top = *grid.FixedRowsView();
      QTableView& left = *grid.FixedColumnsView();
      ASSERT_TRUE(top.isVisible() && left.isVisible());
      const QRect caption31 = top.visualRect(top.model()->index(0, 31));
      EXPECT_TRUE(top.viewport()->rect().contains(caption31));
      EXPECT_EQ(top.mapTo(&grid, caption31.topLeft()).x(), grid.viewport()->mapTo(&grid, day31.topLeft()).x());
      EXPECT_EQ(top.model()->index(0, 31).data().toString(), "31");
      for (int row = 0; row < grid.rowCount(); ++row) {
        const QRect name = left.visualRect(left.model()->index(row, 0));
        EXPECT_TRUE(left.viewport()->rect().contains(name) || row < OrderGrid::kFirstMealRow) << row;
      }
      EXPECT_LE(left.geometry().right(), grid.viewport()->geometry().left());
      EXPECT_LE(top.geometry().bottom(), grid.viewport()->geometry().top());
      Check(w);
      looked = true;
    });
    form_->MenuItem("Strvnka1")->trigger();
    EXPECT_TRUE(looked);
  }
  ExpectNothingCut();
}

// At a fractional scale a window manager rounds a window's device pixels and may give it a pixel less than
// asked: the class list and the per-diner grid still show every column and row without scrolling.
TEST_F(WindowsTest, GridsStayWholeWhenTheWindowComesBackAPixelSmaller) {
  SetTerminalFolder("");
  Start(kTerminalYear);
  if (form_->devicePixelRatioF() == std::floor(form_->devicePixelRatioF()))
    GTEST_SKIP() << "whole device pixels: nothing is rounded";
  auto shrunk = [&](QDialog& w) {
    w.resize(w.size() - QSize(1, 1));
    QApplication::processEvents();
    for (QTableView* grid : w.findChildren<QTableView*>()) {
      if (!grid->isVisible() || grid->window() != &w) continue;
      EXPECT_FALSE(grid->horizontalScrollBar()->isVisible()) << w.objectName().toStdString();
      EXPECT_FALSE(grid->verticalScrollBar()->isVisible()) << w.objectName().toStdString();
    }
  };
  int looked = 0;
  Special<TFtridy>([&](TFtridy& w) {
    shrunk(w);
    w.suiButton1->click();
    ++looked;
  });
  form_->MenuItem("dy1")->trigger();
  Special<TFodhlzaka>([&](TFodhlzaka& w) {
    Work(w);
    shrunk(w);
    ++looked;
  });
  form_->MenuItem("Strvnka1")->trigger();
  EXPECT_EQ(looked, 2);
}

// December: the class grid has a column for each of the 31 days, each day number or "So"/"Ne" whole.
TEST_F(WindowsTest, ClassGridShowsEveryDayOfA31DayMonth) {
  Start(kTerminalYear);
  bool looked = false;
  Special<TFodhlTRsez>([&](TFodhlTRsez& w) {
    Work(w);
    StringDayGrid& grid = *w.JvgStringGrid1;
    ASSERT_EQ(grid.columnCount(), 31 + 3);
    const QFontMetrics metrics(grid.font());
    for (int day = 1; day <= 31; ++day) {
      const std::string text = grid.CellText(0, day + 2);
      const int weekday = DayOfTheWeek(EncodeDate(2013, 12, day));
      const std::string expected = weekday == 7 ? "Ne" : weekday == 6 ? "So" : std::to_string(day);
      EXPECT_EQ(text, expected) << day;
      EXPECT_GT(grid.DrawnColumnWidth(day + 2), metrics.horizontalAdvance(ToQString(text))) << day;
    }
    EXPECT_GT(grid.rowCount(), 2);
    Check(w);
    looked = true;
  });
  form_->MenuItem("Odhlaskatridyzaka1")->trigger();
  EXPECT_TRUE(looked);
  ExpectNothingCut();
}

// Windows whose title is longer than their fields: the title bar shows it whole.
TEST_F(WindowsTest, PaymentFileAndNewYearWindowsShowTheirTitlesWhole) {
  Start(kFirstYear);
  TFbanka bank(form_->DsDatabase1(), form_.get());
  TFsporo savings(form_->DsDatabase1(), form_.get());
  TFnovyrok newYear(form_.get());
  for (QDialog* window : std::initializer_list<QDialog*>{&bank, &savings, &newYear}) {
    window->show();
    QApplication::processEvents();
    EXPECT_THAT(TextsThatDoNotFit(*window), IsEmpty());
    window->hide();
  }
}

// The diner card keeps its width while a long text is typed (the edit scrolls it), and Tab passes the
// read-only number by.
TEST_F(WindowsTest, DinerCardKeepsItsWidthWhileTypingAndTabSkipsTheNumber) {
  Start(kFirstYear);
  bool looked = false;
  Special<TFkarta>([&](TFkarta& card) {
    QApplication::processEvents();
    const int width = card.width();
    card.suiDBEdit3->setFocus();
    QTest::keyClicks(card.suiDBEdit3, "nekdo.s.velmi.dlouhym.jmenem@nejaka-skola.example.cz");
    QApplication::processEvents();
    EXPECT_EQ(card.width(), width);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), card.EditHESLO);
    looked = true;
  });
  form_->MenuItem("Oprava1")->trigger();
  EXPECT_TRUE(looked);
}

// The diner card's money field: letters typed do not appear; a sum too large for the field is refused
// with one Czech message naming the field by its caption, also when the field is then left.
TEST_F(WindowsTest, MoneyFieldRefusesLettersAndSaysOnceThatASumIsTooLarge) {
  Start(kFirstYear);
  bool looked = false;
  Special<TFkarta>([&](TFkarta& card) {
    EXPECT_EQ(card.EditUCET->text(), kAccount);
    Check(card);
    DbEdit& money = *card.EditTrPlatba;
    money.setFocus();
    money.selectAll();
    QTest::keyClicks(&money, "3a0");
    EXPECT_EQ(money.text(), "30");
    // The diner table keeps the sum as N(12,2): at most 999999999,99.
    money.selectAll();
    QTest::keyClicks(&money, "12345678901234");
    QTest::keyClick(&money, Qt::Key_Return);
    card.suiDBEdit1->setFocus();
    money.Link().Commit();
    QApplication::processEvents();
    ASSERT_EQ(messages_.Shown().size(), 1u) << testing::PrintToString(messages_.Texts());
    const Message& shown = messages_.Shown()[0];
    EXPECT_EQ(shown.text, NumberTooLargeText(U("Pravidelná platba"), "12345678901234", "999999999,99"));
    EXPECT_EQ(shown.icon, MessageIcon::Stop);
    EXPECT_NE(Cp1250ToUtf8(shown.text).find("příliš velké"), std::string::npos);
    looked = true;
  });
  form_->MenuItem("Oprava1")->trigger();
  EXPECT_TRUE(looked);
  ExpectNothingCut();
}

}  // namespace
}  // namespace jidelna
