// The new-prices window offscreen: the month and its year, the captions, picking a class or a group
// through the class list, and "Změnit ceny" with its question and refusals.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/settings/ini_file.h"
#include "app/masterdata/tfnceny.h"
#include "app/masterdata/tftridy.h"
#include "platform/clock.h"
#include "platform/codec_qt.h"
#include "platform/data_controls/db_grid.h"
#include "platform/qt/month_spinner.h"
#include "platform/qt/number_edit.h"
#include "tests/app/class_picker_answers.h"
#include "tests/app/masterdata/new_prices_fixture.h"

namespace jidelna {
namespace {

// Builds the class list and the new-prices window over the fixture's tables for the school year
// 2008/2009 and shows it. TearDown resets the window before the class list it was given, then lets
// the base fixture tear down.
class NewPricesWindowTest : public NewPricesTest {
 protected:
  void SetUp() override {
    NewPricesTest::SetUp();
    classList = std::make_unique<TFtridy>(database, scratch, query, pocetJidel);
    dbfZa.SetDatabase(&database);
    dbfZa.SetTableName("ZACI.DBF");
    window = std::make_unique<TFnceny>(database, dbfZa, *classList, 2008, 2009);
    window->show();
  }
  void TearDown() override {
    window.reset();
    classList.reset();
    NewPricesTest::TearDown();
  }
  // The next class picker stands on the row of this class and is closed with "OK" (or its frame).
  void PickNext(const std::string& trida, bool ok = true) { test::AnswerOneClass(messages, trida, ok); }
  // Reads an edit's text as std::string, so it can be compared with plain string literals.
  static std::string Text(const QLineEdit* edit) { return FromQString(edit->text()); }

  // The clock is pinned to 17 March 2009, which is why the month spinner opens on 3 and the year
  // shows 2009.
  FixedClock clock{EncodeDate(2009, 3, 17)};
  int16_t pocetJidel = 2;
  TDsDbfTable dbfZa;
  std::unique_ptr<TFtridy> classList;
  std::unique_ptr<TFnceny> window;
};

TEST_F(NewPricesWindowTest, ShowsTheCurrentMonthWithItsYearAndTheSettingsCaptions) {
  EXPECT_EQ(window->width(), 275);
  EXPECT_EQ(window->height(), 555);
  EXPECT_EQ(window->suiSpinEdit1->Month(), 3);
  EXPECT_EQ(Text(window->suiNumberEdit22), "2009");
  EXPECT_TRUE(window->suiNumberEdit22->isReadOnly());
  struct Case {
    int month;
    const char* year;
  };
  // Months 9 to 12 belong to the first year given to the window, and months 1 to 8 to the second:
  // 10 shows 2008 and 8 shows 2009.
  for (const Case& c : {Case{10, "2008"}, Case{12, "2008"}, Case{9, "2008"}, Case{8, "2009"}, Case{1, "2009"}}) {
    window->suiSpinEdit1->setValue(c.month);
    EXPECT_EQ(Text(window->suiNumberEdit22), c.year) << c.month;
  }
  EXPECT_EQ(FromQString(window->CenaCaption[0]->text()), U("Platí sám"));  // as installed
  IniFile ini("jidelna.ini");
  ini.WriteString("TFdenik", "suiEdit3_Text", U("Věcná"));
  ini.UpdateFile();
  // The captions are read again when the window is shown, so the value just written to [TFdenik]
  // suiEdit3_Text appears as the third caption.
  window->hide();
  window->show();
  EXPECT_EQ(FromQString(window->CenaCaption[2]->text()), U("Věcná"));
}

TEST_F(NewPricesWindowTest, PickingAClassOrAGroupFillsBothColumnsWithItsPrices) {
  // 2A's prices differ from the others'.
  ceny.Open();
  ASSERT_TRUE(ceny.Locate("TRIDA", Variant("2A")));
  ceny.Edit();
  ceny.FieldByName("SAZBA2").SetAsString("17.40");
  ceny.FieldByName("CENA7").SetAsString("3.10");
  ceny.Post();
  ceny.Close();

  // suiButton3 picks a class: the first edit shows 2A, the second edit shows its letter A, and
  // both price columns get 2A's row.
  PickNext("2A");
  window->suiButton3->click();
  EXPECT_EQ(Text(window->suiEdit1), "2A");
  EXPECT_EQ(Text(window->suiEdit2), "A");
  // Field names count from 1 and the arrays from 0, so SAZBA2 appears in EditSAZBA[1] and CENA7 in
  // EditCENA[6]; amounts show with a decimal comma, and 17.40 shows as 17,40.
  EXPECT_EQ(Text(window->EditSAZBA[1]), "17,40");
  EXPECT_EQ(Text(window->suiNumberEditS[1]), "17,40");
  EXPECT_EQ(Text(window->EditCENA[6]), "3,10");
  EXPECT_EQ(Text(window->suiNumberEdit[6]), "3,10");
  // The picker's table is closed again afterwards and is not left read-only.
  EXPECT_FALSE(classList->DbfTr.Active());
  EXPECT_FALSE(classList->DbfTr.ReadOnly());

  PickNext("3B");
  // suiButton4 picks a group: the class edit is cleared, the group letter is B, and the prices
  // come from the unchanged row 3B, still 20,00.
  window->suiButton4->click();
  EXPECT_EQ(Text(window->suiEdit1), "");
  EXPECT_EQ(Text(window->suiEdit2), "B");
  EXPECT_EQ(Text(window->EditSAZBA[1]), "20,00");
  ASSERT_TRUE(window->Target());
  EXPECT_EQ(window->Target()->scope, PriceTarget::Scope::Group);

  // A picker closed by its frame gives the row it stood on.
  PickNext("1A", false);
  window->suiButton3->click();
  EXPECT_EQ(Text(window->suiEdit1), "1A");
  EXPECT_EQ(window->Target()->scope, PriceTarget::Scope::Class);
}

TEST_F(NewPricesWindowTest, ChangingThePricesAsksAndWritesOnlyOnZmenit) {
  PickNext("1A");
  window->suiButton3->click();
  // Sets the first SAZBA to 31,5 and, with the check box on, the amount 610 that ends up in PZAL.
  // Month 1 falls in the year 2009.
  window->suiNumberEditS[0]->setText("31,5");
  window->suiCheckBox1->setChecked(true);
  window->suiNumberEditPP->setText("610");
  window->suiSpinEdit1->setValue(1);
  const Rows before = Read(jidlo);
  struct Case {
    int answer;  // 1 "Změnit", 2 "Zpět", 0 the box's frame
    bool written;
  };
  // The question comes every time. Zpět and the box's frame leave JIDLO as it was and the window
  // open; only Změnit writes and closes the window.
  for (const Case& c : {Case{2, false}, Case{0, false}, Case{1, true}}) {
    SCOPED_TRACE(c.answer);
    messages.Clear();
    messages.Answer(c.answer);
    window->suiButton1->click();
    ASSERT_EQ(messages.Shown().size(), 1u);
    const Message& question = messages.Shown()[0];
    EXPECT_EQ(question.text, U("Změnit ceny u třídy 1A ?\nOd měsíce 1 ?"));
    EXPECT_EQ(question.caption, "Pozor");
    EXPECT_EQ(question.buttons, (std::vector<std::string>{U("Změnit"), U("Zpět")}));
    EXPECT_EQ(window->isVisible(), !c.written);
    if (!c.written) {
      EXPECT_EQ(Read(jidlo), before);
    }
  }
  // Only diner 1 gets 31.50 and 610; every other diner keeps 20 and 400.
  for (const Row& diner : Read(zaci)) {
    const bool mine = diner.at("ID") == "1";
    EXPECT_EQ(Money::Parse(diner.at("SAZBA")), mine ? Money::FromHellers(3150) : Money::FromCrowns(20));
    EXPECT_EQ(Money::Parse(diner.at("PZAL")), mine ? Money::FromCrowns(610) : Money::FromCrowns(400));
  }
  for (const Row& row : Read(jidlo)) {
    // Only meal 1 of diner 1 in 2009 changes. Month 1 lies in the second year, so that diner's
    // rows of 2008 keep 20.
    const bool changes = row.at("ID") == "1" && row.at("JIDLO") == "1" && row.at("ROK") == "2009";
    EXPECT_EQ(Money::Parse(row.at("SAZBA")), changes ? Money::FromHellers(3150) : Money::FromCrowns(20));
  }
  // Both tables the window wrote through are closed once it is done.
  EXPECT_FALSE(dbfZa.Active());
  EXPECT_FALSE(window->Dbf2.Active());
}

TEST_F(NewPricesWindowTest, NothingIsWrittenWithoutAPickOrWithATextThatIsNoAmount) {
  const Rows cenyBefore = Read(ceny), zaciBefore = Read(zaci);
  // With nothing picked, Změnit stops with a Stop box and asks nothing.
  window->suiButton1->click();
  ASSERT_EQ(messages.Texts(), (std::vector<std::string>{U("Nejprve vyberte třídu nebo skupinu.")}));
  EXPECT_EQ(messages.Shown()[0].icon, MessageIcon::Stop);

  PickNext("2A");
  window->suiButton4->click();
  messages.Clear();
  window->suiNumberEdit[2]->setText("1,2,3");  // typed past the validator, as pasted text can be
  // A text that is no amount is refused with a single Stop box instead of the question, and
  // neither CENY nor ZACI changes.
  window->suiButton1->click();
  ASSERT_EQ(messages.Shown().size(), 1u);
  EXPECT_EQ(messages.Shown()[0].icon, MessageIcon::Stop);
  EXPECT_NE(messages.Shown()[0].text.find(U("není částka")), std::string::npos);
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(Read(ceny), cenyBefore);
  EXPECT_EQ(Read(zaci), zaciBefore);
}

}  // namespace
}  // namespace jidelna
