// The main window's items of the menu "Servis" open the master-data windows on the main window's
// connection and state.
#include <QAction>
#include <QCheckBox>
#include <QPushButton>

#include "app/masterdata/tfdenik.h"
#include "app/masterdata/tftridy.h"
#include "app/main_window/tform1.h"
#include "tests/app/masterdata/masterdata_fixture.h"

namespace jidelna {
namespace {

// The main window is built and registered as Form1 for every test, and the windows opened from its
// menu work against it.
class MasterDataMenuTest : public MasterDataTest {
 protected:
  void SetUp() override {
    MasterDataTest::SetUp();
    form = std::make_unique<TForm1>();
    Form1 = form.get();
    form->show();
  }
  void TearDown() override {
    // Destroyed before the base removes the installation folder.
    form.reset();
    MasterDataTest::TearDown();
  }
  std::unique_ptr<TForm1> form;
};

TEST_F(MasterDataMenuTest, ServisItemsOpenTheirWindows) {
  // Each item opens its window modally, in this order, with no text message shown.
  for (const char* item : {"Skola1", "Svtky1", "Denk1", "dy1"}) form->MenuItem(item)->trigger();
  EXPECT_EQ(messages.ModalWindows(), (std::vector<std::string>{"TFskola", "TFsvatky", "TFdenik", "TFtridy"}));
  EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(MasterDataMenuTest, ClosingTheServingDaysSwitchesWeekendMealsOnAtOnce) {
  ASSERT_FALSE(form->jidlaVikend);
  // Runs while the serving-days window is modal: it ticks weekend meals and closes the window with
  // suiButton1.
  messages.OnModal([](QDialog& w) {
    auto& denik = static_cast<TFdenik&>(w);
    denik.suiCheckBoxVikennd->setChecked(true);
    denik.suiButton1->click();
  });
  form->MenuItem("Denk1")->trigger();
  // The main window's switch is on as soon as the window closes.
  EXPECT_TRUE(form->jidlaVikend);
}

TEST_F(MasterDataMenuTest, ClassesOpenTheListAsItsEditor) {
  AddClasses({"2A", "1A"});
  messages.OnModal([](QDialog& w) {
    auto& list = static_cast<TFtridy&>(w);
    // Opened from the menu, the list is an editor on an open, writable table.
    EXPECT_EQ(list.Tag, TFtridy::kEditor);
    EXPECT_TRUE(list.DbfTr.Active());
    EXPECT_FALSE(list.DbfTr.ReadOnly());
    list.suiButton1->click();
  });
  form->MenuItem("dy1")->trigger();
  // After the window closes, the shared list is plain again.
  EXPECT_EQ(ClassList().Tag, TFtridy::kPlain);
  // Added as 2A and 1A, the classes read back as 1A and 2A once the editor has closed.
  EXPECT_EQ(Column(CanteenTable::Ceny, "TRIDA"), (std::vector<std::string>{"1A", "2A"}));
}

}  // namespace
}  // namespace jidelna
