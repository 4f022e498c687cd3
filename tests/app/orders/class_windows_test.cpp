// The three class windows offscreen: "Odhláška třídy" (range over picked classes, refusals, the year
// check on leaving a date), "Odhlášení žáků třídy" (month check, grid loaded, toggled and written) and
// "Přehled třídy" (grid, print through the calculation and prehled.pts, the designer under /ES).
#include <QAction>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QFocusEvent>
#include <QGuiApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <functional>
#include <memory>

#include "app/controls/date_field.h"
#include "app/web/web_connection.h"
#include "app/settings/ini_file.h"
#include "app/masterdata/tftridy.h"
#include "app/orders/class_cancellations.h"
#include "app/orders/class_day_grid.h"
#include "app/orders/tfodhltridy.h"
#include "app/orders/tfodhltrsez.h"
#include "app/orders/tfprehledtr.h"
#include "platform/data_controls/db_edits.h"
#include "app/main_window/tform1.h"
#include "platform/codec_qt.h"
#include "platform/command_line.h"
#include "platform/qt/colour_box.h"
#include "platform/data_controls/db_grid.h"
#include "platform/qt/month_spinner.h"
#include "platform/qt/number_edit.h"
#include "tests/app/class_picker_answers.h"
#include "tests/app/orders/class_fixture.h"
#include "tests/platform/data_controls/typing.h"

namespace jidelna {
namespace {

void SetDate(DateEdit* edit, TDateTime date) {
  const DateParts p = DecodeDate(date);
  edit->setDate(QDate(p.year, p.month, p.day));
}

class ClassWindowTest : public ClassTest {
 protected:
  void SetUp() override {
    ClassTest::SetUp();
    classList = std::make_unique<TFtridy>(database, scratch, query, pocetJidel);
  }
  void TearDown() override {
    classList.reset();
    CommandLine::Set(std::vector<std::string>{});
    ClassTest::TearDown();
  }
  // The picker's answer: these rows selected (several classes), then "OK".
  void PickInList(const std::vector<std::string>& classes) { test::AnswerClasses(messages, classes); }
  // The picker's answer: the class's row made current, then "OK".
  void PickOneInList(const std::string& trida) { test::AnswerOneClass(messages, trida); }

  int16_t pocetJidel = kPocetJidel;
  std::unique_ptr<TFtridy> classList;
};

// ---- Odhláška třídy --------------------------------------------------------------------------------------

class TFodhltridyTest : public ClassWindowTest {
 protected:
  void SetUp() override {
    ClassWindowTest::SetUp();
    window = std::make_unique<TFodhltridy>(database, *classList, 2026, kPocetJidel);
    window->show();
  }
  void TearDown() override {
    window.reset();
    ClassWindowTest::TearDown();
  }
  std::unique_ptr<TFodhltridy> window;
};

TEST_F(TFodhltridyTest, TheMealKindsOfTheSchoolAreOfferedTicked) {
  for (int k = 0; k < 5; ++k) {
    EXPECT_EQ(window->suiCheckBoxes[k]->isVisible(), k < kPocetJidel) << k;
    EXPECT_EQ(window->suiCheckBoxes[k]->isChecked(), k < kPocetJidel) << k;
  }
  EXPECT_EQ(FromQString(window->suiCheckBoxes[1]->text()), U("Jídlo 2"));
  EXPECT_EQ(window->DateEdit1->date(), QDate(2026, 10, 29));
  EXPECT_TRUE(window->suiEdit1->isReadOnly());
}

TEST_F(TFodhltridyTest, PickedClassesAreCancelledOverTheRangeAndTheWindowCloses) {
  PickInList({"11", "2B"});
  window->suiButton3->click();
  EXPECT_EQ(FromQString(window->suiEdit1->text()), "11,2B");
  window->suiCheckBoxes[1]->setChecked(false);
  SetDate(window->DateEdit1, Day(10, 23));
  SetDate(window->DateEdit2, Day(11, 2));
  window->suiButton1->click();

  EXPECT_TRUE(messages.Shown().empty());
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(window->result(), QDialog::Accepted);
  EXPECT_EQ(States(4, 10), std::string(22, '.') + "X..XX.XX.");
  EXPECT_EQ(States(4, 10, 2), std::string(31, '.'));
  EXPECT_EQ(States(1, 10), std::string(31, '.'));
}

TEST_F(TFodhltridyTest, ARangeReachingIntoTheTerminalsDaysIsRefusedAndTheWindowStays) {
  WriteMarker(Day(10, 26));
  window->suiEdit1->setText("11");
  SetDate(window->DateEdit1, Day(10, 23));
  SetDate(window->DateEdit2, Day(11, 2));
  window->suiButton1->click();
  ASSERT_EQ(messages.Shown().size(), 1u);
  EXPECT_EQ(messages.Shown()[0].caption, U("Odhláška třídy"));
  EXPECT_EQ(messages.Shown()[0].icon, MessageIcon::Stop);
  EXPECT_EQ(messages.Shown()[0].text,
            U("Nelze! Datumy jsou v rozsahu terminálu.   Proveďte příjem z terminálu. 26.10.2026"));
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(States(2, 10), std::string(31, '.'));

  // A range enclosing the fifteen days is refused the same way: nothing is written before or after them.
  messages.Clear();
  SetDate(window->DateEdit2, Day(11, 20));
  window->suiButton1->click();
  ASSERT_EQ(messages.Texts(),
            std::vector<std::string>{U("Nelze! Datumy jsou v rozsahu terminálu.   Proveďte příjem z terminálu. 26.10.2026")});
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(States(2, 10), std::string(31, '.'));
  EXPECT_EQ(States(2, 11), std::string(31, '.'));
  EXPECT_EQ(States(2, 11, 2), States(2, 11));

  // A range after them passes.
  messages.Clear();
  SetDate(window->DateEdit1, Day(11, 10));
  SetDate(window->DateEdit2, Day(11, 20));
  window->suiButton1->click();
  EXPECT_TRUE(messages.Shown().empty());
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(States(2, 11), std::string(9, '.') + "XXXX..X.XXX" + std::string(11, '.'));
}

TEST_F(TFodhltridyTest, LeavingTheFirstDateChecksItsYearAndCopiesItIntoTheSecond) {
  SetDate(window->DateEdit1, EncodeDate(2025, 11, 3));
  window->DateEdit1Exit();
  ASSERT_EQ(messages.Texts(), std::vector<std::string>{U("Rok neodpovídá období!")});
  EXPECT_EQ(window->DateEdit2->date(), QDate(2025, 11, 3));
  // A date of the school year passes quietly and is copied as well.
  messages.Clear();
  SetDate(window->DateEdit1, Day(3, 1));
  window->DateEdit1Exit();
  EXPECT_TRUE(messages.Shown().empty());
  EXPECT_EQ(window->DateEdit2->date(), QDate(2027, 3, 1));
  // Pressing Odhlásit with a date of another year changes nothing.
  window->suiEdit1->setText("11");
  SetDate(window->DateEdit2, EncodeDate(2027, 9, 1));
  window->suiButton1->click();
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{U("Rok neodpovídá období!")});
  EXPECT_TRUE(window->isVisible());
}

// "Datum od" takes the date typed or pasted whole, however it is entered, and refuses in Czech what is no
// date, leaving it in the field to be corrected: the field then has no date.
TEST_F(TFodhltridyTest, ADateIsTakenWholeHoweverItIsEntered) {
  using test::PressKey;
  using test::TypeKeys;
  auto selectAllAndType = [](const QString& text) {
    return [text](DateEdit& field) {
      PressKey(field, Qt::Key_A, QString(), Qt::ControlModifier);
      TypeKeys(field, text);
    };
  };
  auto backspaceAndType = [](const QString& text) {
    return [text](DateEdit& field) {
      PressKey(field, Qt::Key_End);
      for (int i = 0; i < 10; ++i) PressKey(field, Qt::Key_Backspace);
      TypeKeys(field, text);
    };
  };
  auto paste = [](const QString& text) {
    return [text](DateEdit& field) {
      QGuiApplication::clipboard()->setText(text);
      PressKey(field, Qt::Key_A, QString(), Qt::ControlModifier);
      PressKey(field, Qt::Key_V, QString(), Qt::ControlModifier);
    };
  };
  struct Case {
    const char* way;
    std::function<void(DateEdit&)> enter;
    QDate wanted;         // the date taken, or
    std::string refusal;  // the refusal of
    QString refused = {};  // this text
  };
  const QDate before(2009, 4, 15);
  const QDate wanted(2009, 4, 20);
  const std::string caption = "Datum od";
  const Case cases[] = {
      {"select all, type", selectAllAndType("20.04.2009"), wanted, ""},
      {"Backspace, type", backspaceAndType("20.04.2009"), wanted, ""},
      {"paste", paste("20.04.2009"), wanted, ""},
      {"d.m.yyyy", selectAllAndType("20.4.2009"), wanted, ""},
      {"two-digit year", backspaceAndType("20.04.09"), wanted, ""},
      {"two-digit year, last century", selectAllAndType("19.7.96"), QDate(1996, 7, 19), ""},
      {"two-digit year, this century", selectAllAndType("2.9.08"), QDate(2008, 9, 2), ""},
      {"no such day", selectAllAndType("31.04.2009"), {}, NotADateText(caption, "31.04.2009"), "31.04.2009"},
      {"no 31 February", selectAllAndType("31.2.2009"), {}, NotADateText(caption, "31.2.2009"), "31.2.2009"},
      {"a year not meant", selectAllAndType("19.7.0096"), {}, DateYearRefusedText(caption, "19.7.0096"), "19.7.0096"},
      {"pasted words", paste("dnes"), {}, NotADateText(caption, "dnes"), "dnes"},
  };
  DateEdit& field = *window->DateEdit1;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.way);
    messages.Clear();
    field.setDate(before);
    c.enter(field);
    PressKey(field, Qt::Key_Return);
    if (!c.refusal.empty()) {
      EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.refusal});
      EXPECT_EQ(messages.Shown()[0].caption, U("Odhláška třídy"));
      EXPECT_FALSE(field.date().isValid());
      EXPECT_EQ(field.text(), c.refused);
    } else {
      EXPECT_TRUE(messages.Shown().empty());
      EXPECT_EQ(field.date(), c.wanted);
      EXPECT_EQ(field.text(), c.wanted.toString("dd.MM.yyyy"));
    }
  }
}

// A text a date field refuses, typed and left with Tab: its refusal alone, once; the text stays to be
// corrected and the other field keeps its date. "Odhlásit" refuses it again and writes nothing; once
// corrected, the range shown is the range cancelled.
TEST_F(TFodhltridyTest, ARefusedDateIsSaidAloneAndStaysToBeCorrected) {
  window->suiEdit1->setText("11");
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 120000));  // at once, unless the machine is busy
  auto typeAndLeave = [](DateEdit* field, const char* text) {
    QTest::mouseClick(field, Qt::LeftButton);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
    QTest::keyClick(field, Qt::Key_Tab);
    QApplication::processEvents();
  };
  struct Case {
    DateEdit* field;
    DateEdit* other;
    const char* typed;
    std::string refusal;
  };
  const Case cases[] = {
      {window->DateEdit1, window->DateEdit2, "2.12.0013", DateYearRefusedText("Datum od", "2.12.0013")},
      {window->DateEdit1, window->DateEdit2, "2.12.1", DateYearRefusedText("Datum od", "2.12.1")},
      {window->DateEdit1, window->DateEdit2, "31.11.2026", NotADateText("Datum od", "31.11.2026")},
      {window->DateEdit2, window->DateEdit1, "3.12.2100", DateYearRefusedText("Datum do", "3.12.2100")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    SetDate(window->DateEdit1, Day(12, 2));
    SetDate(window->DateEdit2, Day(12, 3));
    messages.Clear();
    typeAndLeave(c.field, c.typed);
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.refusal});
    EXPECT_EQ(c.field->text(), c.typed);
    EXPECT_EQ(QApplication::focusWidget(), c.field);
    EXPECT_EQ(c.other->text(), c.other == window->DateEdit1 ? "02.12.2026" : "03.12.2026");

    messages.Clear();
    QTest::mouseClick(window->suiButton1, Qt::LeftButton);
    QApplication::processEvents();
    EXPECT_EQ(messages.Texts(), std::vector<std::string>{c.refusal});
    EXPECT_TRUE(window->isVisible());
    EXPECT_EQ(States(2, 12), std::string(31, '.'));
    EXPECT_EQ(c.field->text(), c.typed);
    EXPECT_EQ(QApplication::focusWidget(), c.field);
  }
  // "Datum do" is corrected where it stands (its text selected for typing over).
  messages.Clear();
  QTest::keyClicks(QApplication::focusWidget(), "3.12.26");
  QTest::mouseClick(window->suiButton1, Qt::LeftButton);
  EXPECT_TRUE(messages.Texts().empty());
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(States(2, 12), ".XX" + std::string(28, '.'));
}

// The arrow button opens a Czech calendar, also from a date of another year (opening it is no leaving of
// the field, which would check the year first); the day clicked there is the field's date.
TEST_F(TFodhltridyTest, TheCalendarOfADateFieldPicksADay) {
  DateEdit& field = *window->DateEdit1;
  field.setDate(QDate(2025, 11, 3));
  field.CalendarButton()->click();
  // What the popup taking the focus does on a display.
  QFocusEvent toPopup(QEvent::FocusOut, Qt::PopupFocusReason);
  QApplication::sendEvent(&field, &toPopup);
  auto* calendar = field.findChild<QCalendarWidget*>();
  ASSERT_NE(calendar, nullptr);
  EXPECT_TRUE(messages.Shown().empty());
  EXPECT_EQ(calendar->locale().language(), QLocale::Czech);
  EXPECT_EQ(calendar->selectedDate(), QDate(2025, 11, 3));
  emit calendar->clicked(QDate(2026, 11, 3));
  EXPECT_EQ(field.date(), QDate(2026, 11, 3));
  EXPECT_EQ(field.text(), "03.11.2026");
  EXPECT_TRUE(messages.Shown().empty());
}

// ---- Odhlášení žáků třídy --------------------------------------------------------------------------------

class TFodhlTRsezTest : public ClassWindowTest {
 protected:
  void Open() {
    window = std::make_unique<TFodhlTRsez>(database, *classList, web, 2026, kPocetJidel);
    window->show();
  }
  void TearDown() override {
    window.reset();
    ClassWindowTest::TearDown();
  }
  void Load(const std::string& trida, int month) {
    window->suiEdit1->setText(ToQString(trida));
    window->suiSpinEdit1->setValue(month);
    window->suiButton1->click();
  }
  static int Col(int day) { return day + 2; }
  // A double click of the mouse in the middle of the cell, as a widget gets it: press and release, then the
  // second press as a double click, and its release.
  void DoubleClick(int row, int column) {
    StringDayGrid& grid = *window->JvgStringGrid1;
    const QModelIndex index = grid.model()->index(row, column);
    grid.scrollTo(index);
    const QPoint centre = grid.visualRect(index).center();
    QTest::mouseClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseDClick(grid.viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    QTest::mouseRelease(grid.viewport(), Qt::LeftButton, Qt::NoModifier, centre);
    QApplication::processEvents();
  }
  static void SetSchoolKey(const std::string& key) {
    IniFile ini("jidelna.ini");
    ini.WriteString("TFskola", "suiEdit9_Text", key);
    ini.UpdateFile();
  }

  WebConnection web{WebDbSettings{"127.0.0.1", 1, "jidelna", "nobody", ""}};  // nothing listens
  std::unique_ptr<TFodhlTRsez> window;
};

TEST_F(TFodhlTRsezTest, AMonthTheTerminalsHoldCannotBeLoadedOrWritten) {
  WriteMarker(Day(10, 26));  // M+13 is 8 November
  Open();
  EXPECT_EQ(window->suiSpinEdit1->Month(), 10);
  const std::string refusal = U("Nelze! Období je v rozsahu terminálu.   Proveďte příjem z terminálu. 26.10.2026");
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{refusal});
  EXPECT_FALSE(window->suiButton1->isEnabled());
  EXPECT_FALSE(window->suiButton2->isEnabled());
  for (auto [month, allowed, year] : {std::tuple{12, true, "2026"}, {11, false, "2026"}, {1, true, "2027"}}) {
    window->suiSpinEdit1->setValue(month);
    EXPECT_EQ(window->suiButton1->isEnabled(), allowed) << month;
    EXPECT_EQ(window->suiButton2->isEnabled(), allowed) << month;
    EXPECT_EQ(FromQString(window->suiNumberEdit2->text()), year);
  }
}

TEST_F(TFodhlTRsezTest, TheGridIsLoadedToggledAndWrittenIntoItsOwnMonth) {
  SetDay(2, 11, 5, "i");
  SetDay(2, 11, 6, "T");
  Open();
  PickOneInList("11");
  window->suiButton3->click();
  EXPECT_EQ(FromQString(window->suiEdit1->text()), "11");
  Load("11", 11);

  StringDayGrid& grid = *window->JvgStringGrid1;
  EXPECT_EQ(grid.columnCount(), 33);
  EXPECT_EQ(window->Tag, 33);
  EXPECT_EQ(grid.rowCount(), 8);
  EXPECT_GE(grid.DrawnColumnWidth(0), 150);
  EXPECT_TRUE(grid.Concealed(2));  // the diner number
  EXPECT_EQ(grid.DrawnColumnWidth(2), 0);
  EXPECT_EQ(grid.CellText(2, 0), std::string(21, ' ') + "Adam Petr");
  EXPECT_EQ(grid.CellText(2, Col(6)), "t");
  EXPECT_EQ(grid.CellBackground(5, Col(17)), ColourBox::ToQColor(kHolidayColour));
  EXPECT_EQ(grid.CellBackground(0, Col(8)), ColourBox::ToQColor(kWeekendColour));

  for (int day : {6, 6, 9}) window->JvgStringGrid1DblClick(2, Col(day));
  window->JvgStringGrid1DblClick(2, Col(8));  // a Sunday: nothing
  EXPECT_EQ(grid.CellText(2, Col(6)), "X");
  EXPECT_EQ(grid.CellText(2, Col(9)), "X");
  // The spinner moved on since the load: the grid still belongs to November.
  window->suiSpinEdit1->setValue(12);
  window->suiButton2->click();
  EXPECT_TRUE(messages.Shown().empty()) << messages.Texts()[0];
  EXPECT_EQ(States(2, 11).substr(0, 10), "....iX..X.");
  EXPECT_EQ(States(2, 12), std::string(31, '.'));
  EXPECT_FALSE(web.Connected());  // no school key: the server is not asked
}

TEST_F(TFodhlTRsezTest, TypingNeverMovesTheCurrentCell) {
  Open();
  Load("11", 11);
  StringDayGrid& grid = *window->JvgStringGrid1;
  window->JvgStringGrid1DblClick(5, Col(9));  // an "X" a row below for the typed "X" to find
  ASSERT_EQ(grid.CellText(5, Col(9)), "X");
  grid.setFocus();
  grid.setCurrentCell(3, Col(9));
  for (const char* typed : {"X", "x", "1", "A"}) {
    QTest::keyClicks(&grid, typed);
    EXPECT_EQ(grid.currentRow(), 3) << typed;
    EXPECT_EQ(grid.currentColumn(), Col(9)) << typed;
  }
}

TEST_F(TFodhlTRsezTest, WritingIsRefusedWhileTheMarkerExists) {
  Open();
  Load("11", 11);
  window->JvgStringGrid1DblClick(2, Col(9));
  WriteMarker(Day(10, 26));
  window->suiButton2->click();
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{U("Nebyl proveden příjem z terminalu")});
  EXPECT_EQ(messages.Shown()[0].icon, MessageIcon::Stop);
  EXPECT_EQ(States(2, 11), std::string(31, '.'));
}

// With the web server away the grid stays as the office left it, marked unsaved: "Zapsat" writes it once the
// server may be asked again, and closing the window with it unsaved asks first.
TEST_F(TFodhlTRsezTest, AGridTheServerDidNotLetBeWrittenStaysUnsavedAndClosingAsks) {
  Open();
  Load("11", 11);
  EXPECT_FALSE(window->isWindowModified());
  DoubleClick(2, Col(9));
  DoubleClick(3, Col(10));
  EXPECT_TRUE(window->isWindowModified());
  SetSchoolKey("12345678");  // the server is asked, and nothing listens there
  QTest::mouseClick(window->suiButton2, Qt::LeftButton);
  ASSERT_EQ(messages.Shown().size(), 1u);
  EXPECT_EQ(messages.Shown()[0].icon, MessageIcon::Stop);
  const std::string text = messages.Texts()[0];
  EXPECT_NE(text.find(U("Odhlášky nebyly zapsány. Změny zůstávají v tabulce")), std::string::npos) << text;
  EXPECT_EQ(text.find(U("uložený stav")), std::string::npos) << text;
  EXPECT_EQ(States(2, 11), std::string(31, '.'));
  for (auto [row, day] : {std::pair{2, 9}, {3, 10}}) {
    EXPECT_EQ(window->JvgStringGrid1->CellText(row, Col(day)), "X") << row;
    EXPECT_EQ(window->Grid()->Cell(row, Col(day)), "X") << row;
  }
  EXPECT_TRUE(window->isWindowModified());
  EXPECT_TRUE(window->suiButton2->isEnabled());

  // "Zpět" asks; its "Zpět" keeps the window and the grid.
  messages.Clear();
  messages.Answer(2);
  QTest::mouseClick(window->suiButton4, Qt::LeftButton);
  ASSERT_EQ(messages.Shown().size(), 1u);
  EXPECT_EQ(messages.Texts()[0], U("Změny v tabulce nebyly zapsány. Zavřít okno bez zapsání?"));
  EXPECT_EQ(messages.Shown()[0].buttons, (std::vector<std::string>{U("Zavřít"), U("Zpět")}));
  EXPECT_EQ(messages.Shown()[0].caption, U("Odhláška třídy"));
  EXPECT_TRUE(window->isVisible());

  // The server may be asked again (here: not at all): "Zapsat" writes what the grid kept.
  SetSchoolKey("");
  messages.Clear();
  QTest::mouseClick(window->suiButton2, Qt::LeftButton);
  EXPECT_TRUE(messages.Shown().empty()) << messages.Texts()[0];
  EXPECT_EQ(States(2, 11).substr(0, 10), "........X.");
  EXPECT_EQ(States(2, 11, 2).substr(0, 10), ".........X");
  EXPECT_FALSE(window->isWindowModified());
  QTest::mouseClick(window->suiButton4, Qt::LeftButton);
  EXPECT_TRUE(messages.Shown().empty());
  EXPECT_FALSE(window->isVisible());
}

TEST_F(TFodhlTRsezTest, EscapeWithTheGridUnsavedAsksAndClosesWithoutWriting) {
  Open();
  Load("11", 11);
  DoubleClick(2, Col(9));
  QTest::keyClick(window.get(), Qt::Key_Escape);
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{U("Změny v tabulce nebyly zapsány. Zavřít okno bez zapsání?")});
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(States(2, 11), std::string(31, '.'));
}

// ---- Přehled třídy ---------------------------------------------------------------------------------------

constexpr const char* kOverviewTemplateText = R"([report]
title=Přehled třídy
[title]
line={#TITLE} {TRIDA}
[pageheader]
line=                {#P1}
[column]
field=JMENO
caption=Jméno
width=15
[column]
field=DNI
caption=Dny
width=31
)";

class TFprehledTRTest : public ClassWindowTest {
 protected:
  void SetUp() override {
    ClassWindowTest::SetUp();
    window = std::make_unique<TFprehledTR>(database, *classList, 2026, kPocetJidel);
    window->show();
  }
  void TearDown() override {
    window.reset();
    ClassOverviewCalculator() = nullptr;
    ClassWindowTest::TearDown();
  }
  // Stands in for the calculation: one feed row per diner of the request, as mode 300 writes them.
  void InstallCalculation() {
    ClassOverviewCalculator() = [this](const ClassOverviewRequest& request) {
      requests.push_back(request);
      EXPECT_FALSE(window->Dbf1.Active());  // the window let go of the feed
      TDsDbfTable feed;
      Configure(feed, CanteenTable::Disketa);
      feed.SetExclusive(true);
      feed.Open();
      feed.EmptyTable();
      for (auto [jmeno, dni] : {std::pair{"Adam Petr", "-XX--------------------------A"},
                                {"Adam Petr", "------------------------------"}}) {
        feed.Append();
        feed.FieldByName("JMENO").SetAsString(jmeno);
        feed.FieldByName("TRIDA").SetAsString("11");
        feed.FieldByName("DNI").SetAsString(dni);
        feed.Post();
      }
      feed.Close();
    };
  }
  std::vector<ClassOverviewRequest> requests;
  std::unique_ptr<TFprehledTR> window;
};

TEST_F(TFprehledTRTest, TheGridShowsDayStatesOrTheOrderCodesTaken) {
  SetDay(2, 11, 2, "", "A");
  SetDay(2, 11, 3, "X", "0");
  window->suiEdit1->setText("11");
  window->suiSpinEdit1->setValue(11);
  window->suiCheckBox1->setChecked(true);
  window->suiButton1->click();
  StringDayGrid& grid = *window->JvgStringGrid1;
  EXPECT_EQ(grid.columnCount(), 31);
  EXPECT_EQ(window->Tag, 31);
  EXPECT_EQ(grid.CellText(3, 0), "Adam Petr 2");
  EXPECT_EQ(grid.CellText(2, 2), "A");
  EXPECT_EQ(grid.CellText(2, 3), "X");
  EXPECT_EQ(grid.CellText(6, 2), "-z-");
  EXPECT_EQ(grid.selectionBehavior(), QAbstractItemView::SelectRows);
}

TEST_F(TFprehledTRTest, TheSeveralClassesPickerFillsTheListThatThePrintUses) {
  PickInList({"1", "2B"});
  window->suiButton5->click();
  EXPECT_EQ(FromQString(window->suiEdit1->text()), "1,2B");
}

TEST_F(TFprehledTRTest, TiskCalculatesThenPreviewsTheFeedWithTheDayString) {
  std::ofstream("prehled.pts", std::ios::binary) << U(kOverviewTemplateText);
  InstallCalculation();
  window->suiEdit1->setText("11,2B");
  window->suiSpinEdit1->setValue(2);
  window->suiCheckBox1->setChecked(true);
  std::string previewed;
  bool feedOpen = false;
  messages.OnModal([&](QDialog&) {
    feedOpen = window->Dbf1.Active();
    previewed = Cp1250ToUtf8(window->Sestava1.RenderText());
  });
  window->suiButton2->click();

  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0].classes, "11,2B");
  EXPECT_EQ(requests[0].month, 2);
  EXPECT_EQ(requests[0].year, 2027);
  EXPECT_TRUE(requests[0].orderCodes);
  EXPECT_EQ(messages.ModalWindows(), std::vector<std::string>{"TReportPreview"});
  EXPECT_TRUE(feedOpen);
  EXPECT_EQ(window->Sestava1.Parameters(), std::vector<std::string>{"12345sn89012sn56789sn23456sn"});
  EXPECT_NE(previewed.find("                12345sn89012sn56789sn23456sn\n"), std::string::npos) << previewed;
  EXPECT_NE(previewed.find("Adam Petr       -XX--------------------------A"), std::string::npos) << previewed;
  EXPECT_FALSE(window->Dbf1.Active());
  EXPECT_TRUE(window->isVisible());
}

TEST_F(TFprehledTRTest, UnderTheDesignerSwitchTheTemplateOpensAndWithoutTheCalculationNothingPrints) {
  window->suiButton2->click();
  EXPECT_TRUE(messages.ModalWindows().empty());
  EXPECT_EQ(messages.Shown().size(), 1u);

  InstallCalculation();
  CommandLine::Set(std::vector<std::string>{"/es"});
  messages.Clear();
  window->suiButton2->click();
  EXPECT_EQ(messages.ModalWindows(), std::vector<std::string>{"TReportEditor"});
}

}  // namespace
}  // namespace jidelna

namespace jidelna {
namespace {

TEST_F(ClassWindowTest, TheMenuItemsOpenTheThreeWindows) {
  TForm1 form;
  Form1 = &form;
  for (auto [item, window] : {std::pair{"dy2", "TFodhltridy"}, {"Odhlaskatridyzaka1", "TFodhlTRsez"},
                              {"Pehledtdy1", "TFprehledTR"}}) {
    messages.Clear();
    form.MenuItem(item)->trigger();
    EXPECT_EQ(messages.ModalWindows(), std::vector<std::string>{window}) << item;
  }
  Form1 = nullptr;
}

}  // namespace
}  // namespace jidelna
