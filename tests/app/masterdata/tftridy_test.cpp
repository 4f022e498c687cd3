// The class and price list: its columns and width by the meal count, the picker protocol (one class,
// several classes, the frame's close button) and the editor that stores the list in class order.
#include "app/masterdata/tftridy.h"

#include <QApplication>
#include <QFont>
#include <QPushButton>
#include <QScrollBar>
#include <QToolButton>
#include <algorithm>
#include <string>

#include "app/settings/ini_file.h"
#include "app/masterdata/class_list.h"
#include "platform/codec_qt.h"
#include "platform/data_controls/db_grid.h"
#include "platform/data_controls/db_navigator.h"
#include "platform/qt/fit.h"
#include "tests/app/class_picker_answers.h"
#include "tests/app/masterdata/masterdata_fixture.h"
#include "tests/platform/data_controls/typing.h"

namespace jidelna {
namespace {

class TFtridyTest : public MasterDataTest {
 protected:
  void SetUp() override {
    MasterDataTest::SetUp();
    AddClasses({"1A", "2B", "3B", "4C"});
    list = std::make_unique<TFtridy>(database, scratch, query, pocetJidel);
  }
  void TearDown() override {
    list.reset();
    MasterDataTest::TearDown();
  }
  // Selects the rows of these classes in the grid (as Ctrl+clicks would).
  static void Select(TFtridy& w, const std::vector<std::string>& classes) { test::SelectClasses(w, classes); }
  // Makes the row of the class current, as a click would.
  static void Click(TFtridy& w, const std::string& trida) { test::MakeClassCurrent(w, trida); }

  int16_t pocetJidel = 1;
  std::unique_ptr<TFtridy> list;
};

TEST_F(TFtridyTest, WidthAndPriceColumnsFollowTheMealCount) {
  IniFile ini("jidelna.ini");
  ini.WriteString("TFdenik", "suiEdit1_Text", U("Platí sám"));
  ini.WriteString("TFdenik", "suiEdit5_Text", "Cena");
  ini.UpdateFile();
  for (int16_t count = 1; count <= 5; ++count) {
    SCOPED_TRACE(count);
    pocetJidel = count;
    messages.OnModal([&](QDialog& w) {
      auto& form = static_cast<TFtridy&>(w);
      // As designed for the meal count, or wider for the columns' texts, within the screen.
      const int room = ScreenRoom(form).width() - (form.frameGeometry().width() - form.width());
      EXPECT_GE(form.width(), std::min(734 + 50 * count, room));
      EXPECT_LE(form.width(), room);
      for (int kind = 2; kind <= 5; ++kind)
        EXPECT_EQ(form.DBGrid1->ColumnVisible(kFirstSazbaColumn + kind - 2), kind <= count) << kind;
      QAbstractItemModel& model = form.DBGrid1->Model();
      EXPECT_EQ(FromQString(model.headerData(kFirstPriceColumn, Qt::Horizontal).toString()), U("Platí sám"));
      EXPECT_EQ(FromQString(model.headerData(kFirstPriceColumn + 1, Qt::Horizontal).toString()), "FKSP");  // installed
      EXPECT_EQ(FromQString(model.headerData(kFirstPriceColumn + 4, Qt::Horizontal).toString()), "Cena");
    });
    Messages().ShowModal(*list);
  }
  EXPECT_EQ(ClassListWidth(1), 784);
  EXPECT_EQ(ClassListWidth(5), 984);
  EXPECT_FALSE(list->DbfTr.Active());  // the plain show closes its table
}

TEST_F(TFtridyTest, TheEditorOpensWithEveryColumnAndClassInSight) {
  // More rows than the window's designed height holds, fewer than half the screen's.
  AddClasses({"5A", "5B", "6A", "6B", "7A", "7B", "8A", "8B", "9A", "9B", "9C", "9D", "9E", "UC"});
  list->Tag = TFtridy::kEditor;
  // A small font: the columns keep their designed widths, which the test platform's screen holds.
  QFont font = list->font();
  font.setPointSize(5);
  list->setFont(font);
  messages.OnModal([](QDialog& w) {
    auto& form = static_cast<TFtridy&>(w);
    QApplication::processEvents();
    const QSize room = ScreenRoom(form).size() - (form.frameGeometry().size() - form.size());
    ASSERT_GT(room.height() / 2, 18 * form.DBGrid1->rowHeight(0) + 10);
    EXPECT_EQ(form.DBGrid1->verticalScrollBar()->maximum(), 0);  // the last class too
    ASSERT_LT(form.width(), room.width());
    EXPECT_EQ(form.DBGrid1->horizontalScrollBar()->maximum(), 0);  // the last column too
    form.suiButton1->click();
  });
  Messages().ShowModal(*list);
}

TEST_F(TFtridyTest, SinglePickTakesTheRowConfirmedByOkOrDoubleClick) {
  messages.OnModal([](QDialog& w) {
    auto& form = static_cast<TFtridy&>(w);
    EXPECT_EQ(form.Tag, TFtridy::kSinglePick);
    EXPECT_TRUE(form.DbfTr.ReadOnly());
    Click(form, "3B");
    form.suiButton1->click();
  });
  EXPECT_EQ(PickOneClass(*list), "3B");
  messages.OnModal([](QDialog& w) {
    auto& form = static_cast<TFtridy&>(w);
    Click(form, "2B");
    emit form.DBGrid1->doubleClicked(form.DBGrid1->currentIndex());
  });
  std::string group;
  EXPECT_TRUE(PickClass(*list, [&](TDsDbfTable& row) { group = row.FieldByName("TRIDA").AsString(); }));
  EXPECT_EQ(group, "2B");
  // The protocol leaves the list at rest: tag 0, table closed and writable.
  EXPECT_EQ(list->Tag, TFtridy::kPlain);
  EXPECT_FALSE(list->DbfTr.Active());
  EXPECT_FALSE(list->DbfTr.ReadOnly());
}

TEST_F(TFtridyTest, TheFramesCloseButtonLeavesTheRowAndTheSelectionAsTheResult) {
  auto closeOn = [](const std::string& trida) {
    return [trida](QDialog& w) {
      Click(static_cast<TFtridy&>(w), trida);
      w.close();  // the frame's close button
    };
  };
  messages.OnModal(closeOn("3B"));
  EXPECT_EQ(PickOneClass(*list), "3B");
  // Only a caller that takes confirmed picks alone gets nothing.
  bool taken = false;
  messages.OnModal(closeOn("3B"));
  EXPECT_FALSE(PickConfirmedClass(*list, [&](TDsDbfTable&) { taken = true; }));
  EXPECT_FALSE(taken);
  messages.OnModal([](QDialog& w) { Select(static_cast<TFtridy&>(w), {"3B", "1A"}); });  // left open: closed
  EXPECT_EQ(PickClasses(*list), "1A,3B");
  EXPECT_FALSE(list->DBGrid1->MultiSelect());
  EXPECT_EQ(list->Tag, TFtridy::kPlain);
}

TEST_F(TFtridyTest, APickerOnATableHeldElsewhereFailsAndLeavesTheListAtRest) {
  TDsDbfTable holder;
  Configure(holder, CanteenTable::Ceny);
  holder.SetExclusive(true);
  holder.Open();
  EXPECT_THROW(PickClasses(*list), EDatabaseError);
  EXPECT_EQ(messages.ModalWindows().size(), 0u);
  EXPECT_EQ(list->Tag, TFtridy::kPlain);
  EXPECT_FALSE(list->DbfTr.ReadOnly());
}

TEST_F(TFtridyTest, SeveralClassesComeInTableOrderJoinedByCommas) {
  struct Case {
    std::vector<std::string> picked;
    std::string expected;
  };
  for (const Case& c : {Case{{"3B", "1A"}, "1A,3B"}, Case{{"4C"}, "4C"}, Case{{}, ""},
                        Case{{"2B", "4C", "1A", "3B"}, "1A,2B,3B,4C"}}) {
    SCOPED_TRACE(c.expected);
    messages.OnModal([&](QDialog& w) {
      auto& form = static_cast<TFtridy&>(w);
      EXPECT_EQ(form.Tag, TFtridy::kMultiPick);
      EXPECT_TRUE(form.DBGrid1->MultiSelect());
      Select(form, c.picked);
      form.suiButton1->click();
    });
    EXPECT_EQ(PickClasses(*list), c.expected);
  }
}

TEST_F(TFtridyTest, EditorStoresTheListInClassOrderWhenItCloses) {
  list->Tag = TFtridy::kEditor;
  messages.OnModal([](QDialog& w) {
    auto& form = static_cast<TFtridy&>(w);
    DbGridModel& model = form.DBGrid1->Model();
    for (const char* trida : {"0Z", "2A"}) {
      form.suiDBNavigator1->BtnClick(DbNavigator::nbInsert);
      model.setData(model.index(form.DBGrid1->Model().CurrentRow(), 0), QString(trida));
      form.suiDBNavigator1->BtnClick(DbNavigator::nbPost);
    }
    // The third one is still being typed when the window closes.
    form.suiDBNavigator1->BtnClick(DbNavigator::nbInsert);
    model.setData(model.index(model.CurrentRow(), 0), QString("1B"));
    form.suiButton1->click();
  });
  EXPECT_EQ(Messages().ShowModal(*list), TFtridy::kResultOk);
  EXPECT_EQ(Column(CanteenTable::Ceny, "TRIDA"),
            (std::vector<std::string>{"0Z", "1A", "1B", "2A", "2B", "3B", "4C"}));
  // A second opening shows them sorted.
  messages.OnModal([](QDialog& w) {
    DbGridModel& model = static_cast<TFtridy&>(w).DBGrid1->Model();
    EXPECT_EQ(model.CellText(0, 0), "0Z");
    EXPECT_EQ(model.CellText(6, 0), "4C");
  });
  Messages().ShowModal(*list);
  EXPECT_FALSE(list->DbfTr.Active());
}

// Opravit, a price typed into its cell, then at once Uložit or the frame's close button: the navigator's
// buttons take no focus, so the cell's editor is still open, and its text is stored all the same.
TEST_F(TFtridyTest, APriceStillInItsCellIsStoredByUlozitOrByClosing) {
  list->Tag = TFtridy::kEditor;
  for (bool byUlozit : {true, false}) {
    SCOPED_TRACE(byUlozit);
    const QString price = byUlozit ? "21" : "22";
    messages.OnModal([&](QDialog& w) {
      auto& form = static_cast<TFtridy&>(w);
      form.DBGrid1->Model().Sync();
      form.suiDBNavigator1->ButtonOf(DbNavigator::nbEdit)->click();
      ASSERT_NE(test::TypeIntoCell(*form.DBGrid1, 0, 2, price), nullptr);
      if (byUlozit) {
        form.suiDBNavigator1->ButtonOf(DbNavigator::nbPost)->click();
        EXPECT_EQ(form.DbfTr.State(), dsBrowse);
        EXPECT_EQ(form.DbfTr.FieldByName("SAZBA").AsFloat(), 21.0);
      }
      form.close();
    });
    Messages().ShowModal(*list);
    EXPECT_EQ(std::stod(Column(CanteenTable::Ceny, "SAZBA")[0]), price.toDouble());
  }
  EXPECT_TRUE(messages.Texts().empty());
}

// A class row without its class code is refused, by Uložit and by closing; nothing is written.
TEST_F(TFtridyTest, ARowWithoutItsClassIsRefused) {
  list->Tag = TFtridy::kEditor;
  messages.OnModal([](QDialog& w) {
    auto& form = static_cast<TFtridy&>(w);
    form.DBGrid1->Model().Sync();
    form.suiDBNavigator1->ButtonOf(DbNavigator::nbInsert)->click();
    ASSERT_NE(test::TypeIntoCell(*form.DBGrid1, form.DBGrid1->Model().CurrentRow(), 2, "30"), nullptr);
    form.suiDBNavigator1->ButtonOf(DbNavigator::nbPost)->click();
    EXPECT_EQ(form.DbfTr.State(), dsInsert);
    form.close();
    EXPECT_TRUE(form.isVisible()) << "the list stays open with the row to correct";
    form.suiDBNavigator1->ButtonOf(DbNavigator::nbCancel)->click();
    form.close();
    EXPECT_FALSE(form.isVisible());
  });
  Messages().ShowModal(*list);
  const std::string refusal = U("Třída: kód třídy musí být vyplněn.");
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{refusal, refusal}));
  EXPECT_EQ(Column(CanteenTable::Ceny, "TRIDA"), (std::vector<std::string>{"1A", "2B", "3B", "4C"}));
}

}  // namespace
}  // namespace jidelna
