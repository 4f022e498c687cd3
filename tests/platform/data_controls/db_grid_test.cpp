// The grid and the navigator over a .dbf table on Qt's offscreen platform: what is typed into a cell
// reaches the file, inserts and deletes go through the navigator, picked rows survive a re-read.
#include "platform/data_controls/db_grid.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QStyleOptionViewItem>
#include <QValidator>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <memory>

#include "dbf/dataset/dataset_dbf.h"
#include "platform/codec.h"
#include "platform/data_controls/db_action.h"
#include "platform/data_controls/db_navigator.h"
#include "platform/data_controls/db_edits.h"
#include "platform/qt/scripted_messages.h"
#include "tests/platform/data_controls/typing.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;

class DbGridTest : public testing::Test {
 protected:
  void SetUp() override {
    folder = fs::temp_directory_path() /
             ("dbgrid_" + std::to_string(::getpid()) + "_" +
              testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder);
    fs::create_directories(folder);
    db.SetDatabaseName(folder.string());
    table.SetName("DbfTr");
    table.SetDatabase(&db);
    table.SetTableName("CENY.DBF");
    table.FieldDefs().Add("TRIDA", ftString, 3);
    table.FieldDefs().AddNumeric("SAZBA", 8, 2);
    table.CreateTable();
    table.SetExclusive(true);
    table.Open();
    for (auto [trida, sazba] : {std::pair{"1A", 20.5}, {"2B", 22.0}, {"3C", 24.0}})
      table.AppendRecord({std::string(trida), sazba});
    table.First();
    grid.SetDataSet(&table);
    grid.SetColumns({{"TRIDA", Utf8ToCp1250("Třída"), 35}, {"SAZBA", "Sazba", 50}});
    navigator.SetDataSet(&table);
  }
  void TearDown() override {
    table.Close();
    fs::remove_all(folder);
  }
  // Settles the deferred re-reading of the grid.
  void Settle() {
    QApplication::processEvents();
    grid.Model().Sync();
  }
  std::vector<std::string> ColumnTexts(int column) {
    Settle();
    std::vector<std::string> texts;
    for (int row = 0; row < grid.Model().rowCount(); ++row) texts.push_back(grid.Model().CellText(row, column));
    return texts;
  }
  // The classes as a second opening of the file reads them.
  std::vector<std::string> ClassesInFile() {
    table.Close();
    std::vector<std::string> classes;
    TDsDbfTable check;
    check.SetDatabase(&db);
    check.SetTableName("CENY.DBF");
    check.Open();
    for (check.First(); !check.Eof(); check.Next()) classes.push_back(check.FieldByName("TRIDA").AsString());
    return classes;
  }
  // Shown and active, so that clicks and keys reach it as a user's do.
  void ShowActive() {
    grid.resize(400, 200);
    grid.show();
    grid.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&grid, 120000));  // at once, unless the machine is busy
    Settle();
  }
  std::vector<double> PricesInFile() {
    table.Close();
    std::vector<double> prices;
    TDsDbfTable check;
    check.SetDatabase(&db);
    check.SetTableName("CENY.DBF");
    check.Open();
    for (check.First(); !check.Eof(); check.Next()) prices.push_back(check.FieldByName("SAZBA").AsFloat());
    return prices;
  }
  bool Click(DbNavigator::Button button) {
    QToolButton* b = navigator.ButtonOf(button);
    if (!b->isEnabled()) return false;
    b->click();
    return true;
  }

  fs::path folder;
  ScriptedMessages messages;
  TDsDatabase db;
  TDsDbfTable table;
  DbGrid grid;
  DbNavigator navigator;
};

TEST_F(DbGridTest, ShowsTheRecordsInTableOrderUnderTheColumnTitles) {
  EXPECT_EQ(ColumnTexts(0), (std::vector<std::string>{"1A", "2B", "3C"}));
  EXPECT_EQ(grid.Model().headerData(0, Qt::Horizontal).toString(), QString::fromUtf8("Třída"));
  // The designed width is the least; the title and the cells get what their text needs.
  EXPECT_GE(grid.columnWidth(0), 35);
  EXPECT_GE(grid.columnWidth(0), grid.horizontalHeader()->sectionSizeHint(0));
  EXPECT_EQ(grid.Model().CurrentRow(), 0);
}

// A cell of a number column takes no letters while typed, and a price its field N(8,2) cannot hold is
// refused with a Czech message naming the column.
TEST_F(DbGridTest, ANumberCellTakesOnlyNumbersThatFit) {
  Settle();
  const QModelIndex price = grid.Model().index(0, 1);
  QStyleOptionViewItem option;
  std::unique_ptr<QWidget> editor(grid.itemDelegate()->createEditor(grid.viewport(), option, price));
  auto* line = qobject_cast<QLineEdit*>(editor.get());
  ASSERT_NE(line, nullptr);
  QString typed = QStringLiteral("2a1,505");
  int position = 0;
  EXPECT_EQ(line->validator()->validate(typed, position), QValidator::Invalid);
  typed = QStringLiteral("21,50");
  EXPECT_EQ(line->validator()->validate(typed, position), QValidator::Acceptable);

  EXPECT_FALSE(grid.Model().setData(price, QStringLiteral("123456789")));
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{NumberTooLargeText("Sazba", "123456789", "99999,99")});
  ASSERT_TRUE(grid.Model().setData(price, QStringLiteral("21,50")));
  table.Post();
  EXPECT_EQ(table.FieldByName("SAZBA").AsFloat(), 21.5);
}

TEST_F(DbGridTest, AnEditInACellReachesTheFileWhenTheRowIsLeft) {
  Settle();
  DbGridModel& model = grid.Model();
  ASSERT_TRUE(model.setData(model.index(1, 0), QString("2X")));
  EXPECT_EQ(table.State(), dsEdit);
  EXPECT_EQ(table.FieldByName("TRIDA").AsString(), "2X");
  // Moving to another row posts, as leaving the row in the grid does.
  grid.setCurrentIndex(model.index(2, 0));
  EXPECT_EQ(table.State(), dsBrowse);
  EXPECT_EQ(table.FieldByName("TRIDA").AsString(), "3C");
  EXPECT_EQ(ColumnTexts(0), (std::vector<std::string>{"1A", "2X", "3C"}));
  EXPECT_EQ(ClassesInFile(), (std::vector<std::string>{"1A", "2X", "3C"}));
}

TEST_F(DbGridTest, ABadNumberIsRefusedWithAMessageAndChangesNothing) {
  Settle();
  DbGridModel& model = grid.Model();
  EXPECT_FALSE(model.setData(model.index(0, 1), QString("abc")));
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{NotANumberText("Sazba", "abc")});
  EXPECT_EQ(messages.Shown()[0].icon, MessageIcon::Stop);
  table.Cancel();
  EXPECT_EQ(ColumnTexts(1)[0], table.FieldByName("SAZBA").AsString());
}

TEST_F(DbGridTest, NavigatorInsertsPostsCancelsAndDeletesAfterTheQuestion) {
  Settle();
  EXPECT_FALSE(navigator.ButtonOf(DbNavigator::nbPost)->isEnabled());
  ASSERT_TRUE(Click(DbNavigator::nbInsert));
  EXPECT_EQ(table.State(), dsInsert);
  EXPECT_EQ(grid.Model().rowCount(), 4);  // the new record's row
  EXPECT_EQ(grid.Model().CurrentRow(), 3);
  ASSERT_TRUE(grid.Model().setData(grid.Model().index(3, 0), QString("4D")));
  ASSERT_TRUE(Click(DbNavigator::nbPost));
  EXPECT_EQ(ColumnTexts(0), (std::vector<std::string>{"1A", "2B", "3C", "4D"}));

  ASSERT_TRUE(Click(DbNavigator::nbInsert));
  ASSERT_TRUE(Click(DbNavigator::nbCancel));
  EXPECT_EQ(ColumnTexts(0).size(), 4u);

  table.First();
  messages.Answer(2);  // "Zpět": nothing is deleted
  ASSERT_TRUE(Click(DbNavigator::nbDelete));
  messages.Answer(1);
  ASSERT_TRUE(Click(DbNavigator::nbDelete));
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{DeleteQuestion(), DeleteQuestion()}));
  EXPECT_EQ(ColumnTexts(0), (std::vector<std::string>{"2B", "3C", "4D"}));
  EXPECT_EQ(ClassesInFile(), (std::vector<std::string>{"2B", "3C", "4D"}));
}

// A price typed into a cell and not yet committed (the navigator's buttons take no focus, so the editor
// stays open) is stored by whatever the navigator does next.
TEST_F(DbGridTest, EveryNavigatorActionStoresTheTextStillInACellsEditor) {
  grid.show();
  Settle();
  double price = 30;
  for (DbNavigator::Button button : {DbNavigator::nbPost, DbNavigator::nbFirst, DbNavigator::nbPrior,
                                     DbNavigator::nbNext, DbNavigator::nbLast, DbNavigator::nbInsert,
                                     DbNavigator::nbRefresh}) {
    SCOPED_TRACE(button);
    price += 1;
    ASSERT_NE(test::TypeIntoCell(grid, 1, 1, QString::number(price)), nullptr);
    // The first key puts the record into edit mode, so the navigator offers to post it.
    EXPECT_EQ(table.State(), dsEdit);
    EXPECT_TRUE(navigator.ButtonOf(DbNavigator::nbPost)->isEnabled());
    navigator.BtnClick(button);
    if (button == DbNavigator::nbInsert) table.Cancel();
    EXPECT_EQ(table.State(), dsBrowse);
    EXPECT_EQ(grid.indexWidget(grid.Model().index(1, 1)), nullptr) << "the editor is closed";
    table.First();
    table.Next();
    EXPECT_EQ(table.FieldByName("SAZBA").AsFloat(), price);
  }
  EXPECT_TRUE(messages.Texts().empty());
}

// A text the field cannot take stops the post with the message; the record and the editor stay as they
// were, to be corrected.
TEST_F(DbGridTest, ATextTheFieldRefusesStopsThePost) {
  grid.show();
  Settle();
  QLineEdit* editor = test::TypeIntoCell(grid, 0, 1, "123456789");
  ASSERT_NE(editor, nullptr);
  EXPECT_TRUE(Click(DbNavigator::nbPost));
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{NumberTooLargeText("Sazba", "123456789", "99999,99")});
  EXPECT_EQ(table.State(), dsEdit);
  EXPECT_EQ(grid.indexWidget(grid.Model().index(0, 1)), editor);
  ASSERT_TRUE(Click(DbNavigator::nbCancel));
  EXPECT_EQ(table.FieldByName("SAZBA").AsFloat(), 20.5);
}

// A post refused for a field (the field's FocusControl) puts the cursor on that field in the record's row,
// so that the keys typed next correct it.
TEST_F(DbGridTest, AFieldARefusedPostNamesTakesTheCursor) {
  table.BeforePost = [](TDataSet& ceny) {
    if (ceny.FieldByName("SAZBA").AsFloat() < 21) {
      ceny.FieldByName("SAZBA").FocusControl();
      throw EAbort();
    }
  };
  ShowActive();
  test::ClickCell(grid, 0, 0);
  test::TypeAtFocus("4A");
  test::PressAtFocus(Qt::Key_Return);
  EXPECT_TRUE(Click(DbNavigator::nbPost));
  QApplication::processEvents();
  EXPECT_EQ(grid.currentIndex(), grid.Model().index(0, 1));
  EXPECT_EQ(table.State(), dsEdit);
  test::TypeAtFocus("30");
  test::PressAtFocus(Qt::Key_Return);
  EXPECT_TRUE(Click(DbNavigator::nbPost));
  EXPECT_EQ(ClassesInFile(), (std::vector<std::string>{"4A", "2B", "3C"}));
}

TEST_F(DbGridTest, ReadOnlyDataSetOffersNoChanges) {
  table.Close();
  table.SetReadOnly(true);
  table.Open();
  Settle();
  EXPECT_FALSE(grid.Model().flags(grid.Model().index(0, 0)) & Qt::ItemIsEditable);
  EXPECT_FALSE(navigator.ButtonOf(DbNavigator::nbInsert)->isEnabled());
  EXPECT_FALSE(navigator.ButtonOf(DbNavigator::nbDelete)->isEnabled());
}

TEST_F(DbGridTest, PickedRowsComeBackInRowOrderAndSurviveARead) {
  grid.SetMultiSelect(true);
  Settle();
  grid.SelectBookmark(3, true);
  grid.SelectBookmark(1, true);
  EXPECT_EQ(grid.SelectedBookmarks(), (std::vector<TBookmark>{1, 3}));
  table.First();  // announces a change: the grid reads the records again
  Settle();
  EXPECT_TRUE(grid.IsSelected(1));
  EXPECT_FALSE(grid.IsSelected(2));
  EXPECT_TRUE(grid.IsSelected(3));
  grid.SetMultiSelect(false);
  EXPECT_TRUE(grid.SelectedBookmarks().empty());
}

TEST_F(DbGridTest, ReadingTheRecordsLeavesTheCursorWhereItStood) {
  Settle();
  // A caller's loop runs to the end without the grid moving the cursor under it.
  std::vector<std::string> seen;
  for (table.First(); !table.Eof(); table.Next()) {
    seen.push_back(table.FieldByName("TRIDA").AsString());
    QApplication::processEvents();
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"1A", "2B", "3C"}));
  Settle();
  EXPECT_TRUE(table.Eof());
  table.Prior();
  Settle();
  EXPECT_EQ(table.FieldByName("TRIDA").AsString(), "2B");
  EXPECT_EQ(grid.currentIndex().row(), 1);
}

TEST_F(DbGridTest, SelectingARowInTheGridMovesTheDataSet) {
  Settle();
  grid.setCurrentIndex(grid.Model().index(2, 1));
  EXPECT_EQ(table.FieldByName("TRIDA").AsString(), "3C");
  table.First();
  Settle();
  EXPECT_EQ(grid.currentIndex().row(), 0);
}

TEST_F(DbGridTest, KeysInsertCancelAndDeleteAfterTheQuestion) {
  Settle();
  auto press = [&](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent event(QEvent::KeyPress, key, modifiers);
    QApplication::sendEvent(&grid, &event);
  };
  press(Qt::Key_Insert);
  EXPECT_EQ(table.State(), dsInsert);
  press(Qt::Key_Escape);
  EXPECT_EQ(table.State(), dsBrowse);
  table.Last();
  messages.Answer(1);
  press(Qt::Key_Delete, Qt::ControlModifier);
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{DeleteQuestion()});
  EXPECT_EQ(ColumnTexts(0), (std::vector<std::string>{"1A", "2B"}));
}

}  // namespace
}  // namespace jidelna

namespace jidelna {
namespace {

// With a row in edit, a click on a cell of another row makes that cell the current one: what is typed
// next goes into it, never into the row's first column.
TEST_F(DbGridTest, AClickOnAnotherRowsCellTakesTheNextKeys) {
  ShowActive();
  test::ClickCell(grid, 0, 1);
  test::TypeAtFocus("31");
  EXPECT_EQ(table.State(), dsEdit);
  for (int row : {2, 1}) {
    test::ClickCell(grid, row, 1);
    EXPECT_EQ(grid.currentIndex(), grid.Model().index(row, 1));
    test::TypeAtFocus(row == 2 ? "77" : "5");
  }
  test::PressAtFocus(Qt::Key_Return);
  ASSERT_TRUE(Click(DbNavigator::nbPost));
  EXPECT_TRUE(messages.Texts().empty());
  EXPECT_EQ(ClassesInFile(), (std::vector<std::string>{"1A", "2B", "3C"}));
  EXPECT_EQ(PricesInFile(), (std::vector<double>{31, 5, 77}));
}

// Keys typed right after a click on the current cell (while the view waits to see whether it becomes a
// double click) go into that cell; they never search the column for a row to jump to.
TEST_F(DbGridTest, KeysTypedRightAfterAClickOnTheCurrentCellGoIntoIt) {
  ShowActive();
  test::ClickCell(grid, 1, 1);
  test::ClickCell(grid, 1, 1);
  test::TypeAtFocus("24");
  test::PressAtFocus(Qt::Key_Return);
  EXPECT_EQ(grid.currentIndex(), grid.Model().index(1, 1));
  ASSERT_TRUE(Click(DbNavigator::nbPost));
  EXPECT_EQ(PricesInFile(), (std::vector<double>{20.5, 24, 24}));
}

// Escape in a cell leaves the row as it is stored and no longer in edit; the next click lands in the
// cell clicked.
TEST_F(DbGridTest, EscapeLeavesTheRowAsStoredAndTheNextClickInItsCell) {
  ShowActive();
  test::ClickCell(grid, 1, 0);
  test::TypeAtFocus("9");
  ASSERT_EQ(table.State(), dsEdit);
  test::PressAtFocus(Qt::Key_Escape);
  EXPECT_EQ(table.State(), dsBrowse);
  EXPECT_EQ(grid.Model().headerData(1, Qt::Vertical).toString(), QString::fromUtf8("»"));
  EXPECT_EQ(grid.Model().CellText(1, 0), "2B");
  test::ClickCell(grid, 2, 1);
  EXPECT_EQ(grid.currentIndex(), grid.Model().index(2, 1));
  test::TypeAtFocus("40");
  test::PressAtFocus(Qt::Key_Return);
  ASSERT_TRUE(Click(DbNavigator::nbPost));
  EXPECT_EQ(ClassesInFile(), (std::vector<std::string>{"1A", "2B", "3C"}));
  EXPECT_EQ(PricesInFile(), (std::vector<double>{20.5, 22, 40}));
}

}  // namespace
}  // namespace jidelna
