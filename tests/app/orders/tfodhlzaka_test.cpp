// The dialog "Odhláška strávníka" on Qt's offscreen platform: the pick list, F3 and F5 pressed as keys,
// the grid's double click, the order-code list, "Zapsat" and "Zpět", and the box for meal kind 2.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include "app/orders/day_grid.h"
#include "app/orders/tfodhlzaka.h"
#include "app/search/search_form.h"
#include "app/main_window/tform1.h"
#include "platform/codec_qt.h"
#include "platform/qt/colour_box.h"
#include "platform/qt/month_spinner.h"
#include "platform/sql_memtable.h"
#include "tests/app/orders/diner_orders_fixture.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;
using test::Cp;
using test::FakeTerminal;
using test::Nov;
using test::Oct;

// Adds two diners of class 2C whose names test the Czech order of "C" and "Č". Each test runs in
// env.root, where Settings writes jidelna.ini and where the window creates its data folder.
class OrderGridWindowTest : public test::DinerOrdersTest {
 protected:
  void SetUp() override {
    school.AddDiner(3, Cp("Čermák Petr"), "", "1");
    school.AddDiner(4, Cp("Cibulka Ota"), "", "1");
    SetClass(3, "2C");
    SetClass(4, "2C");
    previousDir_ = fs::current_path();
    fs::current_path(env.root);
  }
  void TearDown() override {
    window.reset();
    // The window is destroyed before the previous working directory is restored.
    fs::current_path(previousDir_);
  }

  // jidelna.ini of the working directory, with or without the terminal directory.
  void Settings(bool terminals) {
    // The [TFdenik] captions become the grid's row captions for meal kinds 1 and 2 (Cell(2,0) and
    // Cell(3,0)). The [Lusena] path to the terminals is what later turns on terminal mode.
    std::vector<std::string> lines{"[TFdenik]", Cp("suiEditJ1_Text=Oběd"), Cp("suiEditJ2_Text=Svačina")};
    if (terminals) {
      lines.push_back("[Lusena]");
      lines.push_back("cesta=" + env.terminalSetting);
    }
    test::WriteLinesTo(env.root / "jidelna.ini", lines);
  }
  TFodhlzaka& Open(int pocetJidel = 2) {
    // 2026 is the first year of the school year. pocetJidel is the number of meal kinds: with 2
    // the box for meal kind 2 is offered, with 3 it is not.
    window = std::make_unique<TFodhlzaka>(school.database, 2026, pocetJidel, scratch, query);
    window->show();
    window->activateWindow();
    // QTest key clicks reach only the active window, so F3 and F5 need it to be active.
    EXPECT_TRUE(QTest::qWaitForWindowActive(window.get(), 120000));  // at once, unless the machine is busy
    return *window;
  }
  // F3 with the search dialog answered by typing `typed` and "převzít".
  void PickWithF3(const char* typed) {
    // The handler runs when the search dialog is shown modally. It types the text converted to
    // cp1250 and presses OK, which fills the window with the diner found.
    env.messages.OnModal([typed](QDialog& dialog) {
      auto& search = dynamic_cast<TSearchForm2&>(dialog);
      QTest::keyClicks(search.edtemplate, ToQString(Cp(typed)));
      search.btok->click();
    });
    QTest::keyClick(window.get(), Qt::Key_F3);
  }
  std::string Text(QLineEdit* edit) const { return FromQString(edit->text()); }
  // In the tests, row 0 holds the day headings, rows 2 and 3 hold meal kinds 1 and 2, and column 0
  // holds the row captions.
  std::string Cell(int row, int column) const { return window->JvgStringGrid1->CellText(row, column); }

  SqlMemTable scratch;
  SqlMemQuery query{scratch};
  std::unique_ptr<TFodhlzaka> window;

 private:
  fs::path previousDir_;
};

TEST_F(OrderGridWindowTest, ShowingBuildsThePickListInCzechOrder) {
  Settings(false);
  TFodhlzaka& w = Open();
  EXPECT_EQ(w.windowTitle(), ToQString(Cp("Odhláška strávníka")));
  ASSERT_TRUE(w.Dbf1.Active());
  EXPECT_TRUE(w.Dbf1.Exclusive());
  EXPECT_TRUE(fs::exists(env.root / "data20262027" / "sodhl.dbf"));
  std::vector<std::string> rows;
  for (w.Dbf1.First(); !w.Dbf1.Eof(); w.Dbf1.Next())
    rows.push_back(w.Dbf1.FieldByName("TJM").AsString() + "|" + w.Dbf1.FieldByName("ID").AsString());
  // The name as its C30 field holds it, then " # " and the class: the "#" stands in one column.
  auto row = [](const char* name, const char* trida, const char* id) {
    std::string tjm = Cp(name);
    tjm.resize(30, ' ');
    return tjm + " # " + trida + "|" + id;
  };
  // Czech order puts "Cibulka" before "Čermák", because "Č" sorts after every "C".
  EXPECT_EQ(rows, (std::vector<std::string>{row("Bez Karty", "1B", "2"), row("Cibulka Ota", "2C", "4"),
                                            row("Čermák Petr", "2C", "3"), row("Novák Jan", "3A", "1")}));
  EXPECT_EQ(w.suiSpinEdit1->value(), 10);
  EXPECT_EQ(Text(w.suiNumberEdit2), "2026");
  EXPECT_FALSE(w.suiCheckBox1->isVisible());  // no terminals
  EXPECT_TRUE(w.suiSpinEdit1->isVisible());
  // Before a diner is picked only F3 works. F5 and the buttons Načti (Button17) and Zapsat
  // (Button15) stay disabled.
  EXPECT_TRUE(w.HotKeyF3Active());
  EXPECT_FALSE(w.HotKeyF5Active());
  EXPECT_FALSE(w.Button17->isEnabled());
  EXPECT_FALSE(w.Button15->isEnabled());
  EXPECT_FALSE(w.JvgStringGrid1->isVisible());

  // The year follows the month in the school year.
  w.suiSpinEdit1->setValue(3);
  EXPECT_EQ(Text(w.suiNumberEdit2), "2027");
}

TEST_F(OrderGridWindowTest, F3PicksF5LoadsADoubleClickCancelsAndZapsatWrites) {
  Settings(false);
  // Diner 1's 20 October for meal kind 2 becomes "T" with code "0"; it shows up at Cell(3,20).
  school.SetDay(1, Oct(20), "T", "0", 2);
  TFodhlzaka& w = Open();
  PickWithF3("nov");
  EXPECT_EQ(env.messages.ModalWindows(), std::vector<std::string>{"TSearchForm2"});
  EXPECT_EQ(Text(w.suiEdit1), "3A");
  EXPECT_EQ(Text(w.suiEdit2), Cp("Novák Jan"));
  EXPECT_EQ(Text(w.suiEdit4), "1");
  EXPECT_TRUE(w.Button17->isEnabled());
  ASSERT_TRUE(w.HotKeyF5Active());

  // F5 loads the month: one caption column plus 31 October days gives 32 columns. November later
  // gives 31.
  QTest::keyClick(&w, Qt::Key_F5);
  ASSERT_NE(w.Grid(), nullptr);
  EXPECT_EQ(w.Grid()->Layout(), GridLayout::MultiKind);
  EXPECT_EQ(Text(w.suiEdit3), "CARD0001");
  EXPECT_EQ(FromQString(w.LabelMesic->text()), "10");
  EXPECT_TRUE(w.JvgStringGrid1->isVisible());
  EXPECT_TRUE(w.Button15->isEnabled());
  EXPECT_FALSE(w.HotKeyF5Active());
  EXPECT_FALSE(w.suiSpinEdit1->isEnabled());
  EXPECT_EQ(w.JvgStringGrid1->rowCount(), 4);
  EXPECT_EQ(w.JvgStringGrid1->columnCount(), 32);
  EXPECT_EQ(Cell(2, 0), Cp("Oběd"));
  EXPECT_EQ(Cell(3, 0), Cp("Svačina"));
  EXPECT_EQ(Cell(3, 20), "T");
  // 1 October 2026 is a Thursday, so column 3 is Saturday, 3 October, with the weekend colour.
  // Column 28 is coloured as a holiday.
  EXPECT_EQ(Cell(0, 3), "So");
  EXPECT_EQ(w.JvgStringGrid1->CellBackground(2, 3), ColourBox::ToQColor(kWeekendColour));
  EXPECT_EQ(w.JvgStringGrid1->CellBackground(0, 28), ColourBox::ToQColor(kHolidayColour));

  // A double click turns a day into "X", but on the holiday column it has no effect.
  emit w.JvgStringGrid1->cellDoubleClicked(2, 29);
  emit w.JvgStringGrid1->cellDoubleClicked(3, 20);
  emit w.JvgStringGrid1->cellDoubleClicked(2, 28);  // holiday: nothing happens
  EXPECT_EQ(Cell(2, 29), "X");
  EXPECT_EQ(Cell(3, 20), "X");
  EXPECT_EQ(Cell(2, 28), " ");
  EXPECT_FALSE(w.cb->isVisible());  // no order codes in this layout

  // Zapsat stores both marks, closes the grid and enables the month spinner again, showing no
  // message.
  w.Button15->click();
  EXPECT_EQ(school.GetDay(1, Oct(29)).den, "X");
  EXPECT_EQ(school.GetDay(1, Oct(20), 2).den, "X");
  EXPECT_FALSE(w.Button15->isEnabled());
  EXPECT_FALSE(w.JvgStringGrid1->isVisible());
  EXPECT_TRUE(w.suiSpinEdit1->isEnabled());
  EXPECT_TRUE(env.messages.Texts().empty());

  // "Načti F5" stays enabled: the same diner loads again, for another month.
  w.suiSpinEdit1->setValue(11);
  w.Button17->click();
  EXPECT_EQ(w.JvgStringGrid1->columnCount(), 31);
}

TEST_F(OrderGridWindowTest, ZpetAndANewPickDiscardTheChanges) {
  Settings(false);
  TFodhlzaka& w = Open();
  PickWithF3("bez");
  EXPECT_EQ(Text(w.suiEdit4), "2");
  w.Button17->click();
  emit w.JvgStringGrid1->cellDoubleClicked(2, 29);
  // suiButton2 is "Zpět"; it drops the unsaved double click without writing.
  w.suiButton2->click();
  EXPECT_FALSE(w.Button15->isEnabled());
  EXPECT_FALSE(w.JvgStringGrid1->isVisible());
  EXPECT_EQ(school.GetDay(2, Oct(29)).den, "");

  w.Button17->click();
  emit w.JvgStringGrid1->cellDoubleClicked(2, 29);
  // A cancelled search clears the pick, so nothing can be loaded or written.
  env.messages.OnModal([](QDialog& dialog) { dialog.reject(); });  // the search cancelled
  QTest::keyClick(&w, Qt::Key_F3);
  EXPECT_FALSE(w.Button15->isEnabled());
  EXPECT_FALSE(w.Button17->isEnabled());
  EXPECT_FALSE(w.HotKeyF5Active());
  EXPECT_TRUE(w.HotKeyF3Active());
  EXPECT_EQ(school.GetDay(2, Oct(29)).den, "");

  w.Button18->click();  // "Konec"
  EXPECT_FALSE(w.isVisible());
  EXPECT_FALSE(w.Dbf1.Active());
  EXPECT_FALSE(w.HotKeyF3Active());
}

TEST_F(OrderGridWindowTest, InTerminalModeTheGridRunsFromMondayWithCodesToChoose) {
  Settings(true);
  // A marker sent today with Monday 26 October puts the window in terminal mode. The grid then
  // starts on that Monday and spans October and November.
  ASSERT_TRUE(WriteTerminalMarker(env.Marker(), {Today(), "07:00:00", Oct(26)}));
  TFodhlzaka& w = Open();
  EXPECT_TRUE(w.rezimTerminalu);
  EXPECT_EQ(w.cestaTerminalu, env.terminalSetting);
  EXPECT_FALSE(w.suiSpinEdit1->isVisible());
  EXPECT_FALSE(w.Label6->isVisible());
  ASSERT_TRUE(w.suiCheckBox1->isVisible());  // two meal kinds
  EXPECT_EQ(FromQString(w.suiCheckBox1->text()), Cp("Svačina"));

  PickWithF3("bez");  // no card: nothing asked of the terminals
  QTest::keyClick(&w, Qt::Key_F5);
  ASSERT_NE(w.Grid(), nullptr);
  EXPECT_EQ(w.Grid()->Layout(), GridLayout::Terminal);
  EXPECT_EQ(FromQString(w.LabelMesic->text()), "10 , 11");
  EXPECT_EQ(w.mesicOd, 10);
  EXPECT_EQ(w.mesicDo, 11);
  EXPECT_EQ(w.JvgStringGrid1->columnCount(), 37);
  EXPECT_EQ(Cell(0, 1), "26");
  EXPECT_EQ(Cell(3, 0), Cp(" terminál"));

  // Row 3 is the terminal row here. Only its day cells show the code list, preset to the cell's
  // code; row 2 and column 33 hide it.
  w.JvgStringGrid1->setCurrentCell(3, 4);
  EXPECT_TRUE(w.cb->isVisible());
  EXPECT_EQ(w.cb->currentText(), "1");
  w.cb->setCurrentIndex(3);
  // Activating index 3 writes "B" into the current cell and hides the list again.
  emit w.cb->activated(3);  // "B"
  EXPECT_EQ(Cell(3, 4), "B");
  EXPECT_FALSE(w.cb->isVisible());
  w.JvgStringGrid1->setCurrentCell(2, 4);
  EXPECT_FALSE(w.cb->isVisible());
  w.JvgStringGrid1->setCurrentCell(3, 33);
  EXPECT_FALSE(w.cb->isVisible());

  // Zapsat stores the code as the day's meal and records exactly one change, with odkud "x".
  w.Button15->click();
  EXPECT_EQ(school.GetDay(2, Oct(29)).jidlo, "B");
  ASSERT_EQ(school.Changes().size(), 1u);
  EXPECT_EQ(school.Changes()[0].odkud, "x");
  EXPECT_TRUE(env.messages.Texts().empty());
}

// Typed letters and digits never move the current cell: a code chosen next goes into the day the office
// picked, not into a row below whose text begins with what was typed.
TEST_F(OrderGridWindowTest, TypingMovesNeitherTheCurrentCellNorTheCodeList) {
  Settings(true);
  ASSERT_TRUE(WriteTerminalMarker(env.Marker(), {Today(), "07:00:00", Oct(26)}));
  TFodhlzaka& w = Open();
  PickWithF3("bez");
  QTest::keyClick(&w, Qt::Key_F5);
  ASSERT_NE(w.Grid(), nullptr);
  StringGrid& grid = *w.JvgStringGrid1;
  grid.setFocus();
  // Row 2 has no code list and row 3 shows one. Typed keys must keep the current cell, the list's
  // visibility and its choice, so the cells keep " " and "1".
  for (auto [row, column, codeListShown] : {std::tuple{2, 8, false}, {3, 8, true}}) {
    grid.setCurrentCell(row, column);
    const QString code = w.cb->currentText();
    for (const char* typed : {"1", "0", "B", "a", "x1"}) {
      QTest::keyClicks(&grid, typed);
      EXPECT_EQ(grid.currentRow(), row) << typed;
      EXPECT_EQ(grid.currentColumn(), column) << typed;
      EXPECT_EQ(w.cb->isVisible(), codeListShown) << typed;
      EXPECT_EQ(w.cb->currentText(), code) << typed;
    }
  }
  EXPECT_EQ(Cell(2, 8), " ");
  EXPECT_EQ(Cell(3, 8), "1");
}

TEST_F(OrderGridWindowTest, TheBoxOfMealKindTwoSwitchesToTheMultiKindLayout) {
  Settings(true);
  ASSERT_TRUE(WriteTerminalMarker(env.Marker(), {Today(), "07:00:00", Oct(26)}));
  TFodhlzaka& w = Open();
  // Ticking the box leaves terminal mode and shows the month spinner again.
  w.suiCheckBox1->click();
  EXPECT_FALSE(w.rezimTerminalu);
  EXPECT_TRUE(w.suiSpinEdit1->isVisible());

  PickWithF3("bez");
  w.Button17->click();
  ASSERT_NE(w.Grid(), nullptr);
  EXPECT_EQ(w.Grid()->Layout(), GridLayout::MultiKind);
  // While the grid is loaded the box is disabled. In this layout only meal kind 2's row answers
  // double clicks.
  EXPECT_FALSE(w.suiCheckBox1->isEnabled());
  emit w.JvgStringGrid1->cellDoubleClicked(2, 29);  // meal kind 1 is the terminals' layout's
  emit w.JvgStringGrid1->cellDoubleClicked(3, 29);
  EXPECT_EQ(Cell(2, 29), " ");
  EXPECT_EQ(Cell(3, 29), "X");
  w.suiButton2->click();

  // Unticking the box returns to terminal mode.
  w.suiCheckBox1->click();
  EXPECT_TRUE(w.rezimTerminalu);
  EXPECT_FALSE(w.suiSpinEdit1->isVisible());

  // With three meal kinds the box is not offered: only meal kind 1 can be edited here.
  window.reset();
  EXPECT_FALSE(Open(3).suiCheckBox1->isVisible());
}

TEST_F(OrderGridWindowTest, ADinerWithACardIsReadFromTheTerminals) {
  Settings(true);
  FakeTerminal fake(env.terminalDir);
  // SendAll makes a full send before the window opens, so the diner with a card can be loaded from
  // the terminals.
  SendAll();
  fake.Control({"activity CARD0001:2:N"});
  TFodhlzaka& w = Open();
  PickWithF3("nov");
  QTest::keyClick(&w, Qt::Key_F5);
  // After loading, Zapsat is enabled and day 2 shows "T", as read from the terminals.
  EXPECT_TRUE(w.Button15->isEnabled());
  EXPECT_EQ(Cell(2, 2), "T");
  emit w.JvgStringGrid1->cellDoubleClicked(2, 5);
  w.Button15->click();
  ASSERT_EQ(fake.Requests().size(), 2u);
  // The second request is the one Zapsat sent, carrying the edited days.
  EXPECT_EQ(fake.Requests()[1][0].substr(14, 14), "10*10**11111**");
  EXPECT_FALSE(w.JvgStringGrid1->isVisible());

  // The next day the diner cannot be opened for writing.
  env.clock.Set(EncodeDateTime(2026, 10, 30, 8, 0, 0));
  w.Button17->click();
  EXPECT_EQ(env.messages.Texts(), std::vector<std::string>{Cp("Nebylo provedeno odeslání do terminalu- poslední 29.10.2026")});
  EXPECT_FALSE(w.Button15->isEnabled());
}

TEST(OrderGridWiring, TheMenuItemStravnikaOpensTheDialog) {
  TForm1 form;
  // "Strvnka1" is the menu item's name as the main form knows it.
  EXPECT_TRUE(form.IsWired("Strvnka1"));
}

}  // namespace
}  // namespace jidelna
