// The card reader: the code from what the reader types, the diner holding a card, the history rows of a
// card, and the window driven from the keyboard in both of its modes and from the diner card's "Č".
#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>

#include "app/diners/card_reader.h"
#include "app/diners/tfctecka.h"
#include "app/diners/tfkarta.h"
#include "app/web/web_connection.h"
#include "app/masterdata/tftridy.h"
#include "app/main_window/tform1.h"
#include "platform/clock.h"
#include "platform/codec_qt.h"
#include "platform/data_controls/db_edits.h"
#include "platform/data_controls/db_grid.h"
#include "platform/qt/scripted_messages.h"
#include "platform/sql_memtable.h"
#include "tests/app/diners/diner_card_fixture.h"

namespace jidelna {
namespace {

using test::U;

// The code is taken from characters 4 to 11 of the reading and upper-cased. A shorter reading
// gives what is left, so "abcdef" gives "DEF" and "ab" gives "". Letters that a Czech layout puts
// on the digit row become digits in either case: in "abcdě", "abc" is dropped, "d" becomes "D" and
// "ě" becomes "2".
TEST(CardCodeFromInput, DropsThePrefixTakesEightCharactersAndRepairsTheCzechDigitRow) {
  struct Case {
    const char* typed;  // UTF-8
    const char* code;
  } cases[] = {
      {"abc+ěščřžýá", "12345678"},
      {"ABC+ĚŠČŘŽÝÁ", "12345678"},
      {"xYz+ĚščŘžÝá", "12345678"},
      {"RDR00001234", "00001234"},
      {"RDR0000123499", "00001234"},  // only characters 4 to 11
      {"q;qíé", "90"},
      {"abcdef", "DEF"},
      {"abcdě", "D2"},
      {"ab", ""},
      {"", ""},
  };
  // The function works on cp1250 text, so both sides go through U; a failure names the typed case.
  for (const Case& c : cases) EXPECT_EQ(CardCodeFromInput(U(c.typed)), U(c.code)) << c.typed;
}

class CardReaderTest : public testing::Test {
 protected:
  void SetUp() override {
    novak = tables.NewDiner({{"JMENO", "Novak"}, {"TRIDA", "1A"}, {"SKUPINA", "A"}, {"KARTA", "11112222"}});
    svoboda = tables.NewDiner({{"JMENO", "Svoboda"}, {"TRIDA", "2B"}, {"SKUPINA", "B"}, {"KARTA", "11113333"}});
    // A diner with no KARTA, kept so that an empty reading is shown not to match him.
    tables.NewDiner({{"JMENO", "Bez karty"}, {"TRIDA", "1A"}, {"SKUPINA", "A"}});
  }
  // A card that left a diner.
  void GaveUp(int id, const std::string& jmeno, const std::string& karta, int day) {
    TDsDbfTable karty;
    tables.Configure(karty, CanteenTable::Karty);
    karty.Open();
    karty.Append();
    karty.FieldByName("ID").SetAsInteger(id);
    karty.FieldByName("JMENO").SetAsString(jmeno);
    karty.FieldByName("TRIDA").SetAsString("1A");
    karty.FieldByName("KARTA").SetAsString(karta);
    karty.FieldByName("DATUM").SetAsDateTime(EncodeDate(2008, 10, day));
    karty.FieldByName("CAS").SetAsString("07:30");
    karty.Post();
  }
  // Walks DbfK from its first row, so OpenHistory must have succeeded first.
  std::vector<std::string> HistoryNames(CardReader& reader) {
    std::vector<std::string> names;
    for (reader.DbfK.First(); !reader.DbfK.Eof(); reader.DbfK.Next())
      names.push_back(reader.DbfK.FieldByName("JMENO").AsString());
    return names;
  }

  test::CardFolder folder;
  test::CardTables tables;
  ScriptedMessages messages;
  int novak = 0;
  int svoboda = 0;
};

TEST_F(CardReaderTest, ACardFindsItsOwnerAndNoOther) {
  CardReader reader(tables.database);
  const auto owner = reader.FindOwner("11113333");
  ASSERT_TRUE(owner);
  EXPECT_EQ(owner->id, svoboda);
  // The owner text is the name and the class joined by " # ".
  EXPECT_EQ(CardOwnerText(*owner), U("Tuto kartu má Svoboda # 2B"));
  EXPECT_EQ(reader.FindOwner("11112222")->id, novak);
  // Exact codes only: no prefix, no wildcard, and an empty reading is not the card of a diner without one.
  for (const char* other : {"1111", "1111222", "11112*", "1111?222", "", "99999999"})
    EXPECT_FALSE(reader.FindOwner(other)) << other;
  // FindOwner leaves DbfZa open until CloseDiners closes it.
  EXPECT_TRUE(reader.DbfZa.Active());
  reader.CloseDiners();
  EXPECT_FALSE(reader.DbfZa.Active());
}

TEST_F(CardReaderTest, TheHistoryListsTheRowsOfThatCardOnly) {
  GaveUp(novak, "Novak", "55556666", 1);
  GaveUp(svoboda, "Svoboda", "55557777", 2);
  GaveUp(svoboda, "Svoboda", "55556666", 3);
  // A code with a quote and plus signs, which must not match 55556666 or break the filter.
  GaveUp(novak, "Novak", "5555'+'", 4);
  CardReader reader(tables.database);

  // Only rows whose code is exactly 55556666 are listed, in stored order: Novak's day 1, then
  // Svoboda's day 3.
  ASSERT_TRUE(reader.OpenHistory("55556666"));
  EXPECT_EQ(HistoryNames(reader), (std::vector<std::string>{"Novak", "Svoboda"}));
  reader.CloseHistory();
  EXPECT_FALSE(reader.DbfK.Active());

  // An unknown or empty code returns false and leaves DbfK closed.
  EXPECT_FALSE(reader.OpenHistory("12345678"));
  EXPECT_FALSE(reader.DbfK.Active());
  EXPECT_FALSE(reader.OpenHistory(""));

  // Wildcards and quotes in a code that is in the history do not widen or change the list.
  GaveUp(svoboda, "Svoboda", "5555*", 5);
  ASSERT_TRUE(reader.OpenHistory("5555*"));
  EXPECT_EQ(HistoryNames(reader), std::vector<std::string>{"Svoboda"});
  reader.CloseHistory();
  GaveUp(svoboda, "Svoboda", "55'+'66", 6);
  ASSERT_TRUE(reader.OpenHistory("55'+'66"));
  EXPECT_EQ(HistoryNames(reader), std::vector<std::string>{"Svoboda"});
  reader.CloseHistory();
  // The filter compares the quoted code with "=".
  EXPECT_EQ(CardHistoryFilterFor("55556666").text, "karta='55556666'");
}

// The window, driven as the reader and the user drive it.
class TFcteckaTest : public CardReaderTest {
 protected:
  // activateWindow takes effect asynchronously. Events are processed up to 50 times until the
  // window is active, so the focus and key events that follow reach it.
  static void Activate(QWidget& window) {
    window.activateWindow();
    for (int i = 0; i < 50 && !window.isActiveWindow(); ++i) QApplication::processEvents();
  }
  // What a keyboard-wedge reader sends: the characters, then Enter.
  static void Swipe(TFctecka& reader, const char* utf8) {
    Activate(reader);
    reader.suiEdit1->setFocus();
    QApplication::processEvents();
    for (const QChar ch : QString::fromUtf8(utf8)) {
      QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
      QApplication::sendEvent(reader.suiEdit1, &press);
    }
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QApplication::sendEvent(reader.suiEdit1, &enter);
    QApplication::processEvents();
  }
};

TEST_F(TFcteckaTest, TheDinerCardGetsAFreeCardAndIsToldWhoHoldsATakenOne) {
  TFctecka reader(tables.database);
  reader.show();
  Activate(reader);
  EXPECT_EQ(QApplication::focusWidget(), reader.suiEdit1);  // ready for the reader
  Swipe(reader, "AB;ýáíéščřž");
  // The field keeps the raw reading, while kodKarty holds the converted code. A free card hides
  // the window and closes DbfZa without any message.
  EXPECT_EQ(FromQString(reader.suiEdit1->text()), U("AB;ýáíéščřž"));
  EXPECT_EQ(reader.kodKarty, "78903456");
  EXPECT_FALSE(reader.isVisible());
  EXPECT_FALSE(reader.DbfZa().Active());
  EXPECT_TRUE(messages.Texts().empty());

  TFctecka taken(tables.database);
  taken.show();
  Swipe(taken, "xx-++++šššš");  // 11113333
  // A taken card keeps the window open, leaves kodKarty empty and puts focus on Edit1.
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{U("Tuto kartu má Svoboda # 2B")});
  EXPECT_EQ(messages.Shown()[0].caption, "Jidelna");
  EXPECT_EQ(messages.Shown()[0].icon, MessageIcon::Stop);
  EXPECT_TRUE(taken.isVisible());
  EXPECT_EQ(taken.kodKarty, "");
  EXPECT_EQ(QApplication::focusWidget(), taken.Edit1);
}

TEST_F(TFcteckaTest, FromTheMenuItListsTheCardsHistoryOrSaysNobodyHadIt) {
  GaveUp(novak, "Novak", "55556666", 1);
  GaveUp(svoboda, "Svoboda", "55556666", 2);
  TFctecka reader(tables.database);
  // Setting kodKarty to "karta" before show selects the mode that lists a card's history instead
  // of returning a code.
  reader.kodKarty = "karta";
  reader.show();
  int rows = -1;
  messages.OnModal([&](QDialog& w) {
    auto& list = static_cast<TFsezncipu&>(w);
    list.suiDBGrid1->Model().Sync();
    rows = list.suiDBGrid1->Model().rowCount();
    // Row 1 is the second history row, Svoboda's day 2.
    EXPECT_EQ(list.suiDBGrid1->Model().CellText(1, 1), "Svoboda");
  });
  Swipe(reader, "RDR55556666");
  EXPECT_EQ(messages.ModalWindows(), std::vector<std::string>{"TFsezncipu"});
  EXPECT_EQ(rows, 2);
  EXPECT_TRUE(messages.Texts().empty());
  EXPECT_FALSE(reader.isVisible());
  // After the list, DbfK is closed and its filter cleared.
  EXPECT_FALSE(reader.DbfK().Active());
  EXPECT_EQ(reader.DbfK().Filter(), "");

  TFctecka unknown(tables.database);
  unknown.kodKarty = "karta";
  unknown.show();
  Swipe(unknown, "RDR12345678");
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{U("Tuto kartu nemá nikdo.")});
  EXPECT_FALSE(unknown.isVisible());
}

TEST_F(TFcteckaTest, LeavingTheFieldWithTheMouseChecksItAndAnEmptyReadingIsNobodysCard) {
  TFctecka reader(tables.database);
  reader.show();
  reader.suiEdit1->setText("RDR11112222");
  // Losing focus to another window does not check the reading; only a mouse-caused focus loss
  // does.
  QFocusEvent toOtherWindow(QEvent::FocusOut, Qt::ActiveWindowFocusReason);
  QApplication::sendEvent(reader.suiEdit1, &toOtherWindow);
  EXPECT_TRUE(messages.Texts().empty());
  QFocusEvent clickedAway(QEvent::FocusOut, Qt::MouseFocusReason);
  QApplication::sendEvent(reader.suiEdit1, &clickedAway);
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{U("Tuto kartu má Novak # 1A")});

  // Too short a reading is an empty code: nobody's card, not the card of a diner who has none.
  messages.Clear();
  TFctecka empty(tables.database);
  empty.show();
  // "RD" yields an empty code: in card mode nothing is shown and the window hides, while in menu
  // mode the empty code is reported as nobody's card.
  Swipe(empty, "RD");
  EXPECT_TRUE(messages.Texts().empty());
  EXPECT_FALSE(empty.isVisible());
  EXPECT_EQ(empty.kodKarty, "");
  TFctecka emptyFromMenu(tables.database);
  emptyFromMenu.kodKarty = "karta";
  emptyFromMenu.show();
  Swipe(emptyFromMenu, "");
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{U("Tuto kartu nemá nikdo.")});
}

TEST_F(TFcteckaTest, TheDinerCardsCButtonPutsAFreeCardIntoTheCard) {
  SqlMemTable scratch;
  SqlMemQuery query{scratch};
  int16_t pocetJidel = 2;
  // TFtridy needs a scratch table and query, and TFkarta needs the class list and a web
  // connection.
  TFtridy classList{tables.database, scratch, query, pocetJidel};
  WebConnection connection;
  TFkarta card(tables.database, tables.dbfZa, pocetJidel, false, 2008, 2009, classList, connection);
  // Novak already holds card 11112222.
  card.Tag = novak;
  card.show();
  // The handler swipes into the reader window that suiButton5 opens modally.
  messages.OnModal([](QDialog& w) { Swipe(static_cast<TFctecka&>(w), "RDR11113333"); });
  card.suiButton5->click();
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{U("Tuto kartu má Svoboda # 2B")});
  // A card held by Svoboda leaves the field at Novak's own card.
  EXPECT_EQ(FromQString(card.EditKARTA->text()), "11112222");
  messages.OnModal([](QDialog& w) { Swipe(static_cast<TFctecka&>(w), "RDR44445555"); });
  card.suiButton5->click();
  EXPECT_EQ(FromQString(card.EditKARTA->text()), "44445555");
  EXPECT_EQ(messages.ModalWindows(), (std::vector<std::string>{"TFctecka", "TFctecka"}));
}

}  // namespace
}  // namespace jidelna
