// The meal-menu window offscreen: its pages and columns from the settings, the colours of page 1, typing
// texts, "Nový týden" behind its question, and the hidden "SQL" button. Also the two menu items of this
// area on the main window.
#include <QAction>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <filesystem>

#include "app/web/web_school_key.h"
#include "app/settings/ini_file.h"
#include "app/masterdata/tfjidelnicek.h"
#include "app/main_window/tform1.h"
#include "platform/clock.h"
#include "platform/codec_qt.h"
#include "platform/command_line.h"
#include "platform/qt/colour_box.h"
#include "platform/data_controls/db_grid.h"
#include "tests/app/masterdata/masterdata_fixture.h"

namespace jidelna {
namespace {

// Each test starts with settings for two named meal kinds with two and four alternatives, a school
// key and a two-week menu for two kinds.
class MealMenuWindowTest : public MasterDataTest {
 protected:
  void SetUp() override {
    MasterDataTest::SetUp();
    IniFile ini("jidelna.ini");
    ini.WriteString("TFdenik", "suiEditJ1_Text", U("Oběd"));
    ini.WriteString("TFdenik", "suiEditJ2_Text", U("Svačina"));
    ini.WriteString("TFdenik", "suiSpinEditVybJ1_Value", "2");
    ini.WriteString("TFdenik", "suiSpinEditVybJ2_Value", "4");
    ini.WriteString("TFskola", "suiEdit9_Text", "61384984");
    // Written out before any window is built, so each window opened later sees these values.
    ini.UpdateFile();
    // Two weeks for two kinds, 29 October to 11 November 2012.
    TDsDbfTable menu;
    Configure(menu, CanteenTable::Jidelnic);
    menu.Open();
    for (int w = 0; w < 2; ++w)
      for (int kind = 1; kind <= 2; ++kind)
        for (int i = 0; i < 7; ++i) {
          // Rows are stored week by week and then kind by kind: rows 0-6 are kind 1 of the first
          // week and rows 7-13 are kind 2.
          const TDateTime day = IncDay(EncodeDate(2012, 10, 29), 7 * w + i);
          menu.Append();
          menu.FieldByName("DATUM").SetAsDateTime(day);
          menu.FieldByName("DENTX").SetAsString(MenuDayText(day));
          menu.FieldByName("JIDLO").SetAsString(std::to_string(kind));
          menu.Post();
        }
    menu.Close();
    // 3 November 2012 is the Saturday of the first week; 28 October falls before the first stored
    // day.
    AddHolidays({{28, 10}, {3, 11}});
  }
  void TearDown() override {
    // The window goes before the base removes the folder, and the command line is cleared so "/es"
    // from one test does not reach the next.
    window.reset();
    CommandLine::Set(std::vector<std::string>{});
    MasterDataTest::TearDown();
  }
  TFjidelnicek& Open(bool jidlaVikend = false) {
    // Each call replaces the window, so the earlier one is destroyed and a new one reads the
    // settings, holidays and weekend switch again.
    window = std::make_unique<TFjidelnicek>(database, int16_t{2}, jidlaVikend);
    window->show();
    return *window;
  }
  std::string Title(int page, int column) {
    return FromQString(window->DBGrid[page]->Model().headerData(column, Qt::Horizontal).toString());
  }
  std::vector<std::string> Texts() { return Column(CanteenTable::Jidelnic, "TEXT_B"); }

  // Pins today at Wednesday 14 November 2012 for the new week.
  FixedClock clock{EncodeDate(2012, 11, 14)};
  std::unique_ptr<TFjidelnicek> window;
};

// Page titles carry two spaces on each side; only as many pages as meal kinds are visible, and
// only the first sheet is enabled.
TEST_F(MealMenuWindowTest, PagesFollowTheMealKindsAndTheirAlternatives) {
  TFjidelnicek& w = Open();
  QTabWidget& pages = *w.suiPageControl1;
  EXPECT_EQ(FromQString(pages.tabText(0)), U("  Oběd  "));
  EXPECT_EQ(FromQString(pages.tabText(1)), U("  Svačina  "));
  EXPECT_EQ(FromQString(pages.tabText(2)), U("  jídlo 3  "));  // the window's own default name
  for (int page = 0; page < TFjidelnicek::kPages; ++page) {
    EXPECT_EQ(pages.isTabVisible(page), page < 2) << page;
    EXPECT_EQ(w.suiTabSheet[page]->isEnabled(), page == 0) << page;
    EXPECT_EQ(w.DBGrid[page]->Model().rowCount(), 28) << "every page shows the whole table";
  }
  // Two alternatives on page 1, four on page 2, none (TEXT_A all the same) on page 3.
  const bool shown[3][5] = {{true, true, true, false, false}, {true, true, true, true, true},
                            {true, true, false, false, false}};
  // Column 0 is the day and columns 1 onward the alternatives; page 3 has no setting and still
  // shows one text column.
  for (int page = 0; page < 3; ++page)
    for (int column = 0; column < 5; ++column)
      EXPECT_EQ(w.DBGrid[page]->ColumnVisible(column), shown[page][column]) << page << "/" << column;
  EXPECT_EQ(Title(0, 0), "Datum");
  EXPECT_EQ(Title(0, 1), U("   Jídlo 1"));
  EXPECT_EQ(Title(0, 2), U("   Jídlo 2"));
  EXPECT_EQ(Title(1, 1), U("   Jídlo A"));
  EXPECT_EQ(Title(1, 4), U("   Jídlo D"));
  EXPECT_EQ(w.DBGrid[0]->columnWidth(0), 110);
  // The button is hidden when the command line lacks /es.
  EXPECT_FALSE(w.suiButton2->isVisible()) << "SQL only under /ES";
  EXPECT_TRUE(w.DbfJNicek.Active());
  EXPECT_EQ(w.DbfJNicek.RecNo(), 1);
}

// Row 5 is both a holiday and a Saturday: without weekend meals the weekend colour wins, with them
// the holiday colour does, and a plain Sunday then loses its colour.
TEST_F(MealMenuWindowTest, PageOnePaintsWeekendsAndHolidays) {
  struct Case {
    bool jidlaVikend;
    int row;  // 0 = Monday 29 October, 5 = Saturday 3 November (a holiday), 6 = Sunday
    MenuDayColour colour;
  };
  for (const Case& c : {Case{false, 0, MenuDayColour::Plain}, Case{false, 5, MenuDayColour::Weekend},
                        Case{false, 6, MenuDayColour::Weekend}, Case{true, 5, MenuDayColour::Holiday},
                        Case{true, 6, MenuDayColour::Plain}, Case{true, 1, MenuDayColour::Plain}}) {
    // Opened once per case, so the weekend switch is read fresh each time.
    TFjidelnicek& w = Open(c.jidlaVikend);
    EXPECT_EQ(w.RowColour(c.row), c.colour) << c.jidlaVikend << " row " << c.row;
  }
  // 30 October 2012 is a Tuesday: a weekday holiday is green whatever the weekend switch.
  AddHolidays({{30, 10}});
  // The holiday added after the last window only shows in a window built afterwards.
  TFjidelnicek& w = Open(false);
  EXPECT_EQ(w.RowColour(1), MenuDayColour::Holiday);
  // What the grid paints behind an empty cell.
  DbGrid& grid = *w.DBGrid[0];
  // The grid is given a real size first so the cells have area to grab.
  grid.resize(700, 500);
  const QImage image = grid.viewport()->grab().toImage();
  auto colourAt = [&](int row) {
    const QRect cell = grid.visualRect(grid.Model().index(row, 1));
    // Cell rectangles are in logical pixels, so they are scaled by the device pixel ratio to find
    // the matching image pixel.
    return image.pixelColor(cell.center() * image.devicePixelRatio());
  };
  EXPECT_EQ(colourAt(1), ColourBox::ToQColor(kHolidayColour));
  EXPECT_EQ(colourAt(5), ColourBox::ToQColor(kWeekendColour));
  // Row 2, Wednesday 31 October, is a plain weekday.
  EXPECT_NE(colourAt(2), ColourBox::ToQColor(kHolidayColour));
}

TEST_F(MealMenuWindowTest, TextsAreTypedIntoPageOneAndKeptWhenTheWindowCloses) {
  TFjidelnicek& w = Open();
  DbGridModel& grid = w.DBGrid[0]->Model();
  QStyleOptionViewItem option;
  // No editor for column 0: the day cannot be typed.
  EXPECT_EQ(w.DBGrid[0]->itemDelegate()->createEditor(w.DBGrid[0], option, grid.index(0, 0)), nullptr)
      << "the day is not typed";
  // Column 2 of page 1 is the field TEXT_B that Texts reads back.
  ASSERT_TRUE(grid.setData(grid.index(2, 2), ToQString(U("Knedlíky"))));
  // A text still in the cell's editor when the window closes is kept as well.
  DbGrid& view = *w.DBGrid[0];
  // The editor is opened and typed into but not committed; closing through suiButton3 must still
  // store its text.
  view.setCurrentIndex(grid.index(3, 2));
  view.edit(grid.index(3, 2));
  auto* editor = qobject_cast<QLineEdit*>(view.indexWidget(grid.index(3, 2)));
  ASSERT_NE(editor, nullptr);
  editor->setText(ToQString(U("Guláš")));
  w.suiButton3->click();
  EXPECT_FALSE(w.DbfJNicek.Active());
  // Texts opens its own table, so this reads what was written to the file.
  EXPECT_EQ(Texts()[2], U("Knedlíky"));
  EXPECT_EQ(Texts()[3], U("Guláš"));
}

TEST_F(MealMenuWindowTest, TheGridNeitherAddsNorDeletesRows) {
  TFjidelnicek& w = Open();
  // The table refuses inserts and deletes by throwing EAbort.
  EXPECT_THROW(w.DbfJNicek.Insert(), EAbort);
  EXPECT_THROW(w.DbfJNicek.Delete(), EAbort);
  QKeyEvent insert(QEvent::KeyPress, Qt::Key_Insert, Qt::NoModifier);
  QApplication::sendEvent(w.DBGrid[0], &insert);
  // The Insert key leaves the table browsing instead of inserting.
  EXPECT_EQ(w.DbfJNicek.State(), dsBrowse);
  w.suiButton3->click();
  EXPECT_EQ(Texts().size(), 28u);
}

// Only answer 1, "Ano", adds the week; "Zpět" and closing the box by its frame leave the table as
// it was.
TEST_F(MealMenuWindowTest, NewWeekOnlyAfterAno) {
  TFjidelnicek& w = Open();
  const std::string first = w.DBGrid[0]->Model().CellText(0, 0);
  struct Case {
    int answer;  // 1 "Ano", 2 "Zpět", 0 the box's frame
    bool added;
  };
  for (const Case& c : {Case{2, false}, Case{0, false}, Case{1, true}}) {
    SCOPED_TRACE(c.answer);
    messages.Clear();
    messages.Answer(c.answer);
    w.suiButton1->click();
    // Each click asks exactly one question.
    ASSERT_EQ(messages.Shown().size(), 1u);
    const Message& question = messages.Shown()[0];
    EXPECT_EQ(question.caption, "Jidelna");
    EXPECT_EQ(question.text, U("Opravdu založit nový týden?\nTato akce je nevratná!"));
    EXPECT_EQ(question.icon, MessageIcon::Warning);
    EXPECT_EQ(question.buttons, (std::vector<std::string>{"Ano", U("Zpět")}));
    if (!c.added) {
      EXPECT_EQ(w.DBGrid[0]->Model().CellText(0, 0), first);
    }
  }
  // One new week for two kinds drops the 14 oldest rows and appends 14, so there are still 28; the
  // table now starts on Monday 5 November.
  EXPECT_EQ(w.DBGrid[0]->Model().rowCount(), 28);
  EXPECT_EQ(w.DBGrid[0]->Model().CellText(0, 0), U("05.11.12 pondělí"));
  // Row 14 is the first new row, kind 1 of 12 November; page 2 shows it because every page shows
  // the whole table.
  EXPECT_EQ(w.DBGrid[1]->Model().CellText(14, 0), U("12.11.12 pondělí"));
  EXPECT_EQ(w.DBGrid[0]->Model().CellText(27, 0), U("18.11.12 neděle"));
}

TEST_F(MealMenuWindowTest, SqlUnderEsWritesTheScriptForTheSchoolKey) {
  // The lowercase "/es" is enough to show the SQL button.
  CommandLine::Set(std::vector<std::string>{"/es"});
  TFjidelnicek& w = Open();
  ASSERT_TRUE(w.suiButton2->isVisible());
  w.suiButton2->click();
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{"hotovo"}));
  EXPECT_EQ(messages.Shown()[0].icon, MessageIcon::Information);
  // The file holds the script for the key from the settings and two kinds.
  EXPECT_EQ(std::filesystem::file_size(kMenuScriptFile), MenuScript(*SchoolKey::From("61384984"), 2).size());

  // A key that is not digits never reaches the script.
  std::filesystem::remove(kMenuScriptFile);
  IniFile ini("jidelna.ini");
  // A key with anything but digits gets a Stop message and no file.
  ini.WriteString("TFskola", "suiEdit9_Text", "1'; drop");
  ini.UpdateFile();
  messages.Clear();
  TFjidelnicek& again = Open();
  again.suiButton2->click();
  ASSERT_EQ(messages.Shown().size(), 1u);
  EXPECT_EQ(messages.Shown()[0].icon, MessageIcon::Stop);
  EXPECT_FALSE(std::filesystem::exists(kMenuScriptFile));
}

class MealMenuMenuTest : public MasterDataTest {};

TEST_F(MealMenuMenuTest, ServisItemsOpenNewPricesAndTheMenu) {
  TForm1 form;
  // The main window is registered as Form1 while its menu items run and unregistered before the
  // local form is destroyed.
  Form1 = &form;
  form.show();
  form.MenuItem("Novceny1")->trigger();
  form.MenuItem("Jidelnicek1")->trigger();
  // Both items open their windows modally in this order, with no text message shown.
  EXPECT_EQ(messages.ModalWindows(), (std::vector<std::string>{"TFnceny", "TFjidelnicek"}));
  EXPECT_TRUE(messages.Texts().empty());
  Form1 = nullptr;
}

}  // namespace
}  // namespace jidelna
