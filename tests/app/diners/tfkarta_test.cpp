// The diner card window offscreen: a new diner through the class choice and "Zapsat", the refusals and
// field checks, an edit of the month marks and weekday boxes, "Zpět", the card reader and the deletion.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTest>

#include "app/diners/tfkarta.h"
#include "app/settings/ini_file.h"
#include "app/web/web_connection.h"
#include "dbf/file_io.h"
#include "app/masterdata/tftridy.h"
#include "app/main_window/tform1.h"
#include "platform/clock.h"
#include "platform/codec.h"
#include "platform/codec_qt.h"
#include "platform/data_controls/db_edits.h"
#include "platform/data_controls/db_grid.h"
#include "platform/qt/scripted_messages.h"
#include "platform/sql_memtable.h"
#include "tests/app/class_picker_answers.h"
#include "tests/app/diners/diner_card_fixture.h"
#include "tests/platform/data_controls/typing.h"

namespace jidelna {
namespace {

using test::U;
using Row = test::CardTables::Row;

class TFkartaTest : public testing::Test {
 protected:
  std::unique_ptr<TFkarta> Open(int tag, bool jidlaVikend = false) {
    auto window = std::make_unique<TFkarta>(tables.database, tables.dbfZa, pocetJidel, jidlaVikend, 2008, 2009,
                                            classList, connection);
    window->Tag = tag;
    window->show();
    return window;
  }
  // The next class picker stands on the row of this class and is closed with "OK".
  void PickNext(const std::string& trida) { test::AnswerOneClass(messages, trida); }
  // Types into a field as the user does.
  static void Type(DbEdit* edit, const std::string& text) {
    edit->setText(ToQString(text));
    Q_EMIT edit->textEdited(edit->text());
    edit->Link().Commit();
  }
  static std::string Text(const QLineEdit* edit) { return FromQString(edit->text()); }
  int Diner(const Row& values) { return tables.NewDiner(values, pocetJidel); }

  test::CardFolder folder;
  test::CardTables tables;
  ScriptedMessages messages;
  FixedClock clock{EncodeDateTime(2009, 3, 17, 7, 5, 9)};
  SqlMemTable scratch;
  SqlMemQuery query{scratch};
  int16_t pocetJidel = 2;
  TFtridy classList{tables.database, scratch, query, pocetJidel};
  WebConnection connection;  // jidelna.ini names no school: nothing goes to the web
};

TEST_F(TFkartaTest, ANewDinerIsMadeThroughTheClassChoiceAndZapsat) {
  auto window = Open(0);
  // The designed size, or more where the texts at the running fonts need it.
  EXPECT_GE(window->width(), 745);
  EXPECT_GE(window->height(), 430);
  EXPECT_TRUE(window->suiButton6->isHidden());
  EXPECT_TRUE(window->suiPageControl1->isTabVisible(1));
  EXPECT_FALSE(window->suiPageControl1->isTabVisible(2));
  EXPECT_FALSE(window->suiTabSheet[1]->isEnabled());
  EXPECT_FALSE(window->Trvale[0][5]->isEnabled());  // "So" without weekend meals
  EXPECT_TRUE(window->Trvale[0][4]->isEnabled());
  EXPECT_EQ(FromQString(window->CenaCaption[0]->text()), U("Platí sám"));  // as installed
  EXPECT_EQ(Text(window->Sazba[0][8]), "0,00");
  EXPECT_EQ(window->Sazba[0][8]->objectName(), "suiNumberEdit9a1");
  EXPECT_EQ(window->Trvale[1][3]->objectName(), "suiCheckBox4t2");

  // The card takes a class only from a confirmed pick: closed by its frame, the picker changes nothing.
  test::AnswerOneClass(messages, "2B", false);
  window->suiButton3->click();
  EXPECT_EQ(Text(window->EditTRIDA), "");
  PickNext("2B");
  window->suiButton3->click();
  EXPECT_EQ(Text(window->EditTRIDA), "2B");
  EXPECT_EQ(Text(window->EditSKUPINA), "B");
  EXPECT_EQ(Text(window->Sazba[0][0]), "30,00");
  EXPECT_EQ(Text(window->Sazba[1][11]), "14,50");
  Type(window->EditJMENO, U("Černá Ája"));
  window->suiButton4->click();
  EXPECT_EQ(Text(window->EditCISLO_ZAKA), "1");
  EXPECT_EQ(window->CheckAll[0]->text(), "X");
  EXPECT_EQ(window->UncheckAll[0]->text(), QString::fromUtf8("–"));
  window->CheckAll[0]->click();
  for (QCheckBox* box : window->Zrusen[0]) EXPECT_TRUE(box->isChecked());
  window->UncheckAll[0]->click();
  window->Zrusen[0][6]->setChecked(true);  // July
  window->suiDBCheckBox1->setChecked(true);

  window->suiButton1->click();
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(window->result(), QDialog::Accepted);
  EXPECT_TRUE(messages.Texts().empty());
  EXPECT_EQ(tables.Rows(CanteenTable::Zaci, {"ID", "JMENO", "TRIDA", "SKUPINA", "CISLO_ZAKA", "BLOKACE"}),
            (std::vector<Row>{{{"ID", "1"}, {"JMENO", U("Černá Ája")}, {"TRIDA", "2B"}, {"SKUPINA", "B"},
                               {"CISLO_ZAKA", "1"}, {"BLOKACE", "B"}}}));
  const auto months = tables.Rows(CanteenTable::Jidlo, {"MESIC", "JIDLO", "SAZBA", "ZRUSEN"});
  ASSERT_EQ(months.size(), 24u);
  EXPECT_EQ(months[10], (Row{{"MESIC", "7"}, {"JIDLO", "1"}, {"SAZBA", months[10].at("SAZBA")}, {"ZRUSEN", "Z"}}));
  EXPECT_EQ(Money::Parse(months[10].at("SAZBA")), Money::FromHellers(3000));
  EXPECT_EQ(Money::Parse(months[12].at("SAZBA")), Money::FromHellers(1450));
  EXPECT_EQ(tables.Rows(CanteenTable::Neprit, {"ID"}).size(), 2u);
  EXPECT_FALSE(window->Card().Dbf2.Active());
  EXPECT_FALSE(window->Card().DbfNep.Active());
}

TEST_F(TFkartaTest, ZapsatRefusesAMissingClassOrGroupAndWritesNothing) {
  auto window = Open(0);
  struct Case {
    const char* trida;
    const char* message;
  } cases[] = {{"", "Není vyplněna třída!"}, {"1A", "Není vyplněna skupina!"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.trida);
    messages.Clear();
    Type(window->EditTRIDA, c.trida);
    window->suiButton1->click();
    ASSERT_EQ(messages.Shown().size(), 1u);
    EXPECT_EQ(messages.Shown()[0].text, U(c.message));
    EXPECT_EQ(messages.Shown()[0].caption, "Pozor");
    EXPECT_EQ(messages.Shown()[0].icon, MessageIcon::Stop);
    EXPECT_EQ(messages.Shown()[0].buttons, std::vector<std::string>{"OK"});
    EXPECT_TRUE(window->isVisible());
    EXPECT_TRUE(window->suiButton1->isEnabled());
  }
  // A price that is no amount (put there other than by typing) stops the save too.
  Type(window->EditSKUPINA, "A");
  window->Sazba[1][9 - 1]->setText("1,2,3");
  messages.Clear();
  window->suiButton1->click();
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{U("Sazba měsíce 9 (jídlo 2) není částka.")});
  EXPECT_EQ(window->suiPageControl1->currentIndex(), 1);
  EXPECT_TRUE(window->suiButton1->isEnabled());
  EXPECT_TRUE(tables.Rows(CanteenTable::Zaci, {"ID"}).empty());
  EXPECT_TRUE(tables.Rows(CanteenTable::Jidlo, {"ID"}).empty());
}

TEST_F(TFkartaTest, ThePupilNumberAndTheBankCodeAreCheckedOnLeavingTheirFields) {
  Diner({{"JMENO", "First"}, {"TRIDA", "1A"}, {"SKUPINA", "A"}, {"CISLO_ZAKA", "1"}});
  auto window = Open(0);
  Type(window->EditTRIDA, "1A");
  window->EditCISLO_ZAKA->setText("1");
  window->EditCISLO_ZAKAExit(window->suiButton2);  // towards "Zpět"
  window->EditCISLO_ZAKAExit(window->suiButton4);  // towards the number choice
  EXPECT_TRUE(messages.Texts().empty());
  window->EditCISLO_ZAKAExit(window->EditKARTA);
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{U("Toto číslo žáka již existuje!")});
  // The field's own focus-out runs the check, but not when another window takes the focus.
  QFocusEvent toMessageBox(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  QApplication::sendEvent(window->EditCISLO_ZAKA, &toMessageBox);
  EXPECT_EQ(messages.Texts().size(), 1u);
  QFocusEvent tabbedAway(QEvent::FocusOut, Qt::TabFocusReason);
  QApplication::sendEvent(window->EditCISLO_ZAKA, &tabbedAway);
  EXPECT_EQ(messages.Texts().size(), 2u);
  messages.Clear();
  window->EditCISLO_ZAKA->setText("2");
  window->EditCISLO_ZAKAExit(window->EditKARTA);
  window->EditCISLO_ZAKA->setText("");
  window->EditCISLO_ZAKAExit(window->EditKARTA);
  EXPECT_TRUE(messages.Texts().empty());

  for (const char* good : {"", "0100"}) {
    window->EditKOD_BANKY->setText(good);
    window->EditKOD_BANKYExit();
  }
  EXPECT_TRUE(messages.Texts().empty());
  window->EditKOD_BANKY->setText("080");
  window->EditKOD_BANKYExit();
  EXPECT_EQ(messages.Texts().back(), U("Chybný kod banky!"));
  EXPECT_EQ(Text(window->EditKOD_BANKY), "080");  // the value stays
}

// Letters in the specific symbol would make the savings bank refuse the whole file: the field says so on
// leaving it, and "Zapsat" stores nothing until it holds digits only.
TEST_F(TFkartaTest, TheSpecificSymbolRefusesLetters) {
  auto window = Open(0);
  Type(window->EditTRIDA, "1A");
  Type(window->EditSKUPINA, "A");
  for (const char* good : {"", "1234567890"}) {
    window->suiDBEdit1->setText(good);
    EXPECT_TRUE(window->suiDBEdit1Exit()) << good;
  }
  EXPECT_TRUE(messages.Texts().empty());
  QFocusEvent tabbedAway(QEvent::FocusOut, Qt::TabFocusReason);
  window->suiDBEdit1->setText("AB12");
  QApplication::sendEvent(window->suiDBEdit1, &tabbedAway);
  const std::vector<std::string> refusal = {U("Specifický symbol smí obsahovat jen číslice!")};
  EXPECT_EQ(messages.Texts(), refusal);
  EXPECT_EQ(Text(window->suiDBEdit1), "AB12");  // the value stays for the user to correct

  messages.Clear();
  Type(window->suiDBEdit1, "AB12");
  window->suiButton1->click();
  ASSERT_EQ(messages.Texts(), refusal);
  EXPECT_EQ(messages.Shown()[0].icon, MessageIcon::Stop);
  EXPECT_TRUE(window->isVisible());
  EXPECT_TRUE(window->suiButton1->isEnabled());
  EXPECT_TRUE(tables.Rows(CanteenTable::Zaci, {"ID"}).empty());

  messages.Clear();
  Type(window->suiDBEdit1, "12");
  window->suiButton1->click();
  EXPECT_TRUE(messages.Texts().empty());
  EXPECT_EQ(tables.Rows(CanteenTable::Zaci, {"SPEC_SYMB"}), (std::vector<Row>{{{"SPEC_SYMB", "12"}}}));
}

// "Dat. narození" typed key by key: a two-digit year lies in 1930-2029; a day the month lacks, or a year
// not meant, is refused naming the field, and "Zapsat" stores nothing until it is put right.
TEST_F(TFkartaTest, TheBirthDateTakesTwoDigitYearsAndNamesItselfInARefusal) {
  struct Case {
    const char* typed;
    const char* stored;  // as the table gives it back
    std::string refusal;
  };
  const std::string caption = U("Dat. narození");
  const Case cases[] = {
      {"19.7.96", "19.07.1996", ""},
      {"2.9.08", "02.09.2008", ""},
      {"31.2.2009", "01.01.2001", NotADateText(caption, "31.2.2009")},
      {"19.7.0096", "01.01.2001", DateYearRefusedText(caption, "19.7.0096")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    messages.Clear();
    const int id = Diner({{"JMENO", "Novak"}, {"TRIDA", "1A"}, {"SKUPINA", "A"}, {"DATUMNAROZ", "01.01.2001"}});
    auto window = Open(id);
    window->DBDateEdit1->selectAll();
    test::TypeKeys(*window->DBDateEdit1, c.typed);
    window->suiButton1->click();
    if (c.refusal.empty()) {
      EXPECT_TRUE(messages.Texts().empty());
      EXPECT_FALSE(window->isVisible());
    } else {
      ASSERT_FALSE(messages.Texts().empty());
      EXPECT_EQ(messages.Texts()[0], c.refusal);
      EXPECT_TRUE(window->isVisible());
      window->suiButton2->click();  // "Zpět"
    }
    EXPECT_EQ(tables.Rows(CanteenTable::Zaci, {"DATUMNAROZ"}, id), (std::vector<Row>{{{"DATUMNAROZ", c.stored}}}));
  }
}

// A blank before the symbol would be stored with it and make the savings bank refuse the file: it is
// refused as a letter is. The check on leaving the field never stops "Zpět", which writes nothing.
TEST_F(TFkartaTest, TheSpecificSymbolRefusesABlankBeforeItAndLetsZpetLeave) {
  const int id = Diner({{"JMENO", "Novak"}, {"TRIDA", "1A"}, {"SKUPINA", "A"}, {"SPEC_SYMB", "77"}});
  auto window = Open(id);
  for (const char* bad : {" 12", "1 2"}) {
    window->suiDBEdit1->setText(bad);
    EXPECT_FALSE(window->suiDBEdit1Exit()) << bad;
  }
  for (const char* good : {"", " ", "0012", "12 "}) {
    window->suiDBEdit1->setText(good);
    EXPECT_TRUE(window->suiDBEdit1Exit()) << good;
  }
  messages.Clear();
  Type(window->suiDBEdit1, " 12");
  window->suiButton1->click();
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{U("Specifický symbol smí obsahovat jen číslice!")});
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(tables.Rows(CanteenTable::Zaci, {"SPEC_SYMB"}, id), (std::vector<Row>{{{"SPEC_SYMB", "77"}}}));

  // The user leaves with the mouse on "Zpět" while the field still holds the refused text.
  messages.Clear();
  window->activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(window.get(), 120000));  // at once, unless the machine is busy
  window->suiDBEdit1->setFocus();
  Type(window->suiDBEdit1, "AB");
  QTest::mouseClick(window->suiButton2, Qt::LeftButton);
  EXPECT_TRUE(messages.Texts().empty());
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(tables.Rows(CanteenTable::Zaci, {"SPEC_SYMB"}, id), (std::vector<Row>{{{"SPEC_SYMB", "77"}}}));
}

// A full disk at any write of "Zapsat": the user reads in Czech which file could not be written and what
// stayed, never the engine's English alone, and the card stays open.
TEST_F(TFkartaTest, AFailedWriteOfZapsatNamesTheFileInCzech) {
  const int id = Diner({{"JMENO", "Novak"}, {"TRIDA", "1A"}, {"SKUPINA", "A"}});
  FailingFileSystem disk(PosixFileSystem());
  ScopedFileSystem scope(disk);
  int writes = 0;
  {
    auto window = Open(id);
    disk.FailWrite(0);
    window->suiButton1->click();
    ASSERT_FALSE(window->isVisible());
    writes = disk.Writes();
  }
  ASSERT_GT(writes, 1);
  for (int n = 1; n <= writes; ++n) {
    SCOPED_TRACE(n);
    auto window = Open(id);
    messages.Clear();
    disk.FailWrite(n);
    window->suiButton1->click();
    ASSERT_EQ(messages.Texts().size(), 1u);
    const std::string text = messages.Texts()[0];
    EXPECT_EQ(text.rfind(U("Do souboru data20082009/"), 0), 0u) << text;
    EXPECT_NE(text.find(U(".dbf nelze zapsat (není disk plný?).\n")), std::string::npos) << text;
    EXPECT_TRUE(window->isVisible());
    disk.FailWrite(0);
    window->suiButton2->click();
  }
}

TEST_F(TFkartaTest, AnEditShowsTheRowsAndWritesBackWhatTheBoxesShow) {
  MealKindPages pages{};
  pages[0].sazba.fill(Money::FromHellers(2550));
  pages[0].zrusen[1 - 1] = true;
  pages[0].neprit[6 - 1] = true;  // Saturday, from a time with weekend meals
  const int id = tables.NewDiner({{"JMENO", "Novak"}, {"TRIDA", "1A"}, {"SKUPINA", "A"}}, 2, pages);
  auto window = Open(id);
  EXPECT_TRUE(window->suiButton6->isVisible());
  EXPECT_EQ(Text(window->EditJMENO), "Novak");
  EXPECT_EQ(Text(window->EditID), std::to_string(id));
  EXPECT_EQ(Text(window->Sazba[0][0]), "25,50");
  EXPECT_TRUE(window->Zrusen[0][0]->isChecked());
  EXPECT_TRUE(window->Trvale[0][5]->isChecked());
  EXPECT_FALSE(window->Trvale[0][5]->isEnabled());

  window->Zrusen[0][0]->setChecked(false);
  window->Trvale[0][0]->setChecked(true);
  window->Sazba[0][2]->setText("27,5");
  window->suiButton1->click();
  EXPECT_FALSE(window->isVisible());
  const auto march = tables.Rows(CanteenTable::Jidlo, {"MESIC", "JIDLO", "SAZBA", "ZRUSEN"}, id);
  for (const Row& row : march) {
    if (row.at("JIDLO") != "1") continue;
    EXPECT_EQ(row.at("ZRUSEN"), "");
    EXPECT_EQ(Money::Parse(row.at("SAZBA")), Money::FromHellers(row.at("MESIC") == "3" ? 2750 : 2550));
  }
  EXPECT_EQ(tables.Rows(CanteenTable::Neprit, {"NEPRIT1", "NEPRIT6"}, id)[0],
            (Row{{"NEPRIT1", "T"}, {"NEPRIT6", "T"}}));
}

TEST_F(TFkartaTest, ZpetLeavesWithoutWritingAndTheCardReaderFillsTheCard) {
  const int id = Diner({{"JMENO", "Novak"}, {"TRIDA", "1A"}, {"SKUPINA", "A"}});
  auto window = Open(id);
  window->cardReader = [] { return std::string("RDR00001"); };
  window->suiButton5->click();
  EXPECT_EQ(Text(window->EditKARTA), "RDR00001");
  Type(window->EditJMENO, "Changed");
  window->Zrusen[0][3]->setChecked(true);
  window->suiButton2->click();
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(tables.Rows(CanteenTable::Zaci, {"JMENO", "KARTA"}, id),
            (std::vector<Row>{{{"JMENO", "Novak"}, {"KARTA", ""}}}));
  for (const Row& row : tables.Rows(CanteenTable::Jidlo, {"ZRUSEN"}, id)) EXPECT_EQ(row.at("ZRUSEN"), "");
  EXPECT_FALSE(window->Card().Dbf2.Active());
}

// With the school's number set but no web server (the [WebDB] host left empty), "Zapsat" stores the card
// and says so in Czech, with what did not reach the web and why; the connector's English stays out.
TEST_F(TFkartaTest, ACardSavedWithoutAWebServerSaysInCzechWhatWasNotSent) {
  {
    IniFile ini("jidelna.ini");
    ini.WriteString("TFskola", "suiEdit9_Text", "12345678");
    ini.UpdateFile();
  }
  connection.SetSettings(WebDbSettings{});
  const int id = Diner({{"JMENO", "Novak"}, {"TRIDA", "1A"}, {"SKUPINA", "A"}});
  auto window = Open(id);
  Type(window->EditJMENO, "Novotny");
  window->suiButton1->click();
  ASSERT_EQ(messages.Shown().size(), 1u);
  const std::string text = messages.Shown()[0].text;
  EXPECT_EQ(text.rfind(U("Karta strávníka je uložena.\nNa internet ale nebyly odeslány jméno, třída a skupina"), 0),
            0u)
      << Cp1250ToUtf8(text);
  EXPECT_NE(text.find(U("Nelze se spojit s databází internetu")), std::string::npos);
  for (const char* english : {"Can't", "connect ", "socket", "server through", "Access denied", "Unknown"})
    EXPECT_EQ(text.find(english), std::string::npos) << english << " in " << Cp1250ToUtf8(text);
  EXPECT_EQ(tables.Rows(CanteenTable::Zaci, {"JMENO"}, id), (std::vector<Row>{{{"JMENO", "Novotny"}}}));
}

TEST_F(TFkartaTest, SmazatDeletesOnlyAfterOk) {
  const int id = Diner({{"JMENO", "Leaving"}, {"TRIDA", "1A"}, {"SKUPINA", "A"}, {"KARTA", "GONE0001"}});
  auto window = Open(id);
  messages.Answer(2);
  window->suiButton6->click();
  ASSERT_EQ(messages.Shown().size(), 1u);
  EXPECT_EQ(messages.Shown()[0].text,
            U("Opravdu smazat strávníka Leaving ?\nBudou smazány veškeré informace.\nTato akce je nevratná!"));
  EXPECT_EQ(messages.Shown()[0].icon, MessageIcon::Warning);
  EXPECT_EQ(messages.Shown()[0].buttons, (std::vector<std::string>{"OK", U("Zpět")}));
  EXPECT_TRUE(window->isVisible());
  EXPECT_EQ(tables.Rows(CanteenTable::Zaci, {"ID"}).size(), 1u);

  messages.Answer(1);
  window->suiButton6->click();
  EXPECT_FALSE(window->isVisible());
  EXPECT_TRUE(tables.Rows(CanteenTable::Zaci, {"ID"}).empty());
  EXPECT_TRUE(tables.Rows(CanteenTable::Jidlo, {"ID"}).empty());
  EXPECT_EQ(tables.Rows(CanteenTable::Karty, {"KARTA"}), (std::vector<Row>{{{"KARTA", "GONE0001"}}}));
}

// A deletion that a full disk stops once it has begun says that the diner is not deleted whole and when he
// will be; until then his card says so and saves nothing of him; the next start finishes it and says so.
TEST_F(TFkartaTest, ADeletionStoppedByAFullDiskSaysWhenItIsFinishedAndTheCardChangesNothingOfHimTillThen) {
  const int id = Diner({{"JMENO", "Leaving"}, {"TRIDA", "1A"}, {"SKUPINA", "A"}, {"KARTA", "GONE0001"}});
  const std::filesystem::path data = folder.folder / "data20082009";
  const std::filesystem::path pristine = folder.folder / "pristine";
  std::filesystem::copy(data, pristine, std::filesystem::copy_options::recursive);
  FailingFileSystem disk(PosixFileSystem());
  ScopedFileSystem scope(disk);
  const std::string pending =
      U("Strávník Leaving (č. 1) není smazán celý; mazání se dokončí při příštím spuštění programu nebo při "
        "smazání kteréhokoli strávníka.");
  int stopped = 0;
  for (int n = 1;; ++n) {
    SCOPED_TRACE(n);
    ASSERT_LT(n, 200);
    tables.dbfZa.Close();
    std::filesystem::remove_all(data);
    std::filesystem::copy(pristine, data, std::filesystem::copy_options::recursive);
    tables.dbfZa.Open();
    messages.Clear();
    {
      auto window = Open(id);
      messages.Answer(1);
      disk.FailWrite(n);
      window->suiButton6->click();
      disk.FailWrite(0);
      if (!window->isVisible()) break;  // no write left to fail
      ASSERT_EQ(messages.Texts().size(), 2u);
      const std::string text = messages.Texts()[1];
      if (!std::filesystem::exists(data / "smazani.jnl")) {
        EXPECT_EQ(text.find(pending), std::string::npos) << Cp1250ToUtf8(text);
        continue;  // stopped before anything was deleted
      }
      ++stopped;
      EXPECT_NE(text.find("\n" + pending), std::string::npos) << Cp1250ToUtf8(text);
      window->suiButton2->click();
    }
    if (!tables.Rows(CanteenTable::Zaci, {"ID"}, id).empty()) {
      messages.Clear();
      auto window = Open(id);
      ASSERT_EQ(messages.Texts().size(), 1u);
      EXPECT_EQ(messages.Texts()[0], pending + U("\nDo té doby nelze u strávníka nic měnit."));
      EXPECT_FALSE(window->suiButton1->isEnabled());
      window->suiButton1->click();
      window->suiButton2->click();
    }
    // The office goes on with a new diner: he never takes the ID of the one still to be deleted.
    EXPECT_EQ(Diner({{"JMENO", "Newcomer"}, {"TRIDA", "1A"}, {"SKUPINA", "A"}}), id + 1);
    messages.Clear();
    tables.dbfZa.Close();
    {
      TForm1 program;
      program.FormShow();
    }
    tables.dbfZa.Open();
    EXPECT_EQ(messages.Texts(),
              (std::vector<std::string>{U("Přerušené mazání strávníka Leaving (č. 1) je dokončeno.")}));
    EXPECT_EQ(tables.Rows(CanteenTable::Zaci, {"JMENO"}), (std::vector<Row>{{{"JMENO", "Newcomer"}}}));
    EXPECT_TRUE(tables.Rows(CanteenTable::Jidlo, {"ID"}, id).empty());
    EXPECT_EQ(tables.Rows(CanteenTable::Jidlo, {"ID"}, id + 1).size(), 24u);
    EXPECT_EQ(tables.Rows(CanteenTable::Karty, {"KARTA"}), (std::vector<Row>{{{"KARTA", "GONE0001"}}}));
  }
  EXPECT_GT(stopped, 3);
}

// A new diner's save that a full disk stops is taken back: the card says so and "Zapsat" saves him again,
// as one diner.
TEST_F(TFkartaTest, ANewDinersSaveStoppedByAFullDiskIsTakenBackAndZapsatAgainGivesOneDiner) {
  Diner({{"JMENO", "Stays"}, {"TRIDA", "1A"}, {"SKUPINA", "A"}});
  FailingFileSystem disk(PosixFileSystem());
  ScopedFileSystem scope(disk);
  auto window = Open(0);
  PickNext("2B");
  window->suiButton3->click();
  Type(window->EditJMENO, "New");
  messages.Clear();
  disk.FailWrite(12);  // a month row
  window->suiButton1->click();
  disk.FailWrite(0);
  ASSERT_EQ(messages.Texts().size(), 1u);
  EXPECT_NE(messages.Texts()[0].find(U("\nNový strávník nebyl zapsán; co se z něj zapsalo, je vráceno zpět.")),
            std::string::npos)
      << Cp1250ToUtf8(messages.Texts()[0]);
  EXPECT_TRUE(tables.Rows(CanteenTable::Zaci, {"ID"}, 2).empty());
  ASSERT_TRUE(window->suiButton1->isEnabled());
  window->suiButton1->click();
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(tables.Rows(CanteenTable::Zaci, {"JMENO"}),
            (std::vector<Row>{{{"JMENO", "Stays"}}, {{"JMENO", "New"}}}));
  EXPECT_EQ(tables.Rows(CanteenTable::Jidlo, {"ID"}, 2).size(), 24u);
}

// A new diner's save stopped by a full disk while another program holds the diner table cannot be taken
// back at once: the card says that he is not saved whole and when he goes, his card then saves nothing, and
// the next start takes him back and says so.
TEST_F(TFkartaTest, ANewDinerWhoseSaveCannotBeTakenBackAtOnceGoesAtTheNextStart) {
  Diner({{"JMENO", "Stays"}, {"TRIDA", "1A"}, {"SKUPINA", "A"}});
  const std::string pending =
      U("Nový strávník New (č. 2) není zapsán celý; odstraní se při příštím spuštění programu nebo při smazání "
        "kteréhokoli strávníka.");
  {
    TDsDbfTable other;  // another program's diner table
    tables.Configure(other, CanteenTable::Zaci);
    other.Open();
    FailingFileSystem disk(PosixFileSystem());
    ScopedFileSystem scope(disk);
    auto window = Open(0);
    PickNext("2B");
    window->suiButton3->click();
    Type(window->EditJMENO, "New");
    messages.Clear();
    disk.FailWrite(12);  // a month row
    window->suiButton1->click();
    disk.FailWrite(0);
    ASSERT_EQ(messages.Texts().size(), 1u);
    EXPECT_NE(messages.Texts()[0].find("\n" + pending), std::string::npos) << Cp1250ToUtf8(messages.Texts()[0]);
    EXPECT_FALSE(window->suiButton1->isEnabled());
    window->suiButton2->click();
  }
  {
    messages.Clear();
    auto window = Open(2);
    EXPECT_EQ(messages.Texts(),
              (std::vector<std::string>{pending + U("\nDo té doby nelze u strávníka nic měnit.")}));
    EXPECT_FALSE(window->suiButton1->isEnabled());
    window->suiButton2->click();
  }
  tables.dbfZa.Close();
  messages.Clear();
  {
    TForm1 program;
    program.FormShow();
  }
  EXPECT_EQ(messages.Texts(), (std::vector<std::string>{U(
                                  "Nový strávník New (č. 2), jehož zápis byl přerušen, je odstraněn; je třeba jej "
                                  "založit znovu.")}));
  tables.dbfZa.Open();
  EXPECT_EQ(tables.Rows(CanteenTable::Zaci, {"JMENO"}), (std::vector<Row>{{{"JMENO", "Stays"}}}));
  EXPECT_TRUE(tables.Rows(CanteenTable::Jidlo, {"ID"}, 2).empty());
}

}  // namespace
}  // namespace jidelna
