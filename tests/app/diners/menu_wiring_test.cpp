// The main menu opens the diner windows it is wired to, over a fresh installation.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <memory>

#include "app/diners/tfctecka.h"
#include "app/diners/tfkarta.h"
#include "app/diners/tfkartatisk.h"
#include "app/main_window/tform1.h"
#include "platform/clock.h"
#include "platform/codec_qt.h"
#include "platform/data_controls/db_edits.h"
#include "platform/qt/scripted_messages.h"
#include "platform/sql_memtable.h"
#include "tests/app/diners/diner_card_fixture.h"

namespace jidelna {
namespace {

// The card from the main menu of a fresh installation: "Založení" opens it for a new diner, "Oprava" for
// the picked one, each with the diner table open around it.
TEST(TFkartaMenuTest, ZalozeniAndOpravaOpenTheCard) {
  // A fresh folder, scripted message answers and a fixed clock stand around the main window; no
  // diner exists yet, so the diner saved through "Založení" gets ID 1 and "Oprava" then opens him.
  test::CardFolder folder;
  ScriptedMessages messages;
  FixedClock clock{EncodeDateTime(2009, 3, 17, 7, 5, 9)};
  auto form = std::make_unique<TForm1>();
  // Form1 points at this window until the end of the test, where it is set back to null right
  // after the window is destroyed, so no later test sees a dead window through it.
  Form1 = form.get();
  form->show();
  WireCanteenWindows(*form);
  // Wiring the windows must show no message of its own.
  ASSERT_TRUE(messages.Texts().empty());

  std::vector<int> tags;
  // Every modal window shown during "Založení" lands here and is taken as the diner card; it fills
  // class, group and name.
  messages.OnModal([&](QDialog& w) {
    auto& card = static_cast<TFkarta&>(w);
    tags.push_back(card.Tag);
    EXPECT_TRUE(form->DbfZa().Active());
    card.EditTRIDA->setText("1A");
    // setText alone does not emit textEdited, so each field gets the signal a user's typing would
    // give.
    Q_EMIT card.EditTRIDA->textEdited("1A");
    card.EditSKUPINA->setText("A");
    Q_EMIT card.EditSKUPINA->textEdited("A");
    card.EditJMENO->setText("Menu");
    Q_EMIT card.EditJMENO->textEdited("Menu");
    // suiButton1 saves the card, so the table holds the one diner that "Oprava" then finds.
    card.suiButton1->click();
  });
  form->MenuItem("Zaloen1")->trigger();

  // The diner search answers with the first row of the query, the diner just saved, and reports a
  // pick.
  form->SetDinerSearch([](SqlMemQuery& query, const std::string&) {
    query.First();
    return true;
  });
  messages.OnModal([&](QDialog& w) {
    auto& card = static_cast<TFkarta&>(w);
    tags.push_back(card.Tag);
    EXPECT_EQ(FromQString(card.EditJMENO->text()), "Menu");
    // suiButton2 leaves the card without writing; the name check shows that the saved row was
    // loaded.
    card.suiButton2->click();
  });
  form->MenuItem("Oprava1")->trigger();
  // Tag 0 marks a new diner; tag 1 is the ID of the diner picked for "Oprava".
  EXPECT_EQ(tags, (std::vector<int>{0, 1}));
  // The diner table is open only while a card is shown; the menu closes it again.
  EXPECT_FALSE(form->DbfZa().Active());
  // On failure the first shown message is printed.
  EXPECT_TRUE(messages.Texts().empty()) << messages.Texts()[0];
  form.reset();
  Form1 = nullptr;
}

TEST(TFkartaTiskMenuTest, TiskKartyOpensStravnikForThePickedDiner) {
  test::CardFolder folder;
  ScriptedMessages messages;
  FixedClock clock{EncodeDateTime(2009, 3, 17, 7, 5, 9)};
  {
    test::CardTables tables;
    tables.NewDiner({{"JMENO", "Novak"}, {"TRIDA", "1A"}, {"SKUPINA", "A"}});
  }
  auto form = std::make_unique<TForm1>();
  Form1 = form.get();
  form->show();
  WireCanteenWindows(*form);
  form->SetDinerSearch([](SqlMemQuery& query, const std::string&) {
    query.First();
    return true;
  });
  int tag = 0;
  std::string name;
  messages.OnModal([&](QDialog& w) {
    auto& window = static_cast<TFkartaTisk&>(w);
    tag = window.Tag;
    // Label1 shows whose card is printed: the picked diner's name.
    name = FromQString(window.Label1->text());
    EXPECT_TRUE(form->DbfZa().Active());
    window.suiButton2->click();
  });
  form->MenuItem("Tisk2")->trigger();
  EXPECT_EQ(tag, 1);
  EXPECT_EQ(name, "Novak");
  EXPECT_FALSE(form->DbfZa().Active());
  EXPECT_TRUE(messages.Texts().empty());
  form.reset();
  Form1 = nullptr;
}

TEST(TFcteckaMenuTest, HledatCipOpensTheReaderForTheHistory) {
  test::CardFolder folder;
  ScriptedMessages messages;
  FixedClock clock{EncodeDateTime(2009, 3, 17, 7, 5, 9)};
  auto form = std::make_unique<TForm1>();
  Form1 = form.get();
  form->show();
  WireCanteenWindows(*form);
  std::string entry;
  // The card reader sees where the lookup comes from through kodKarty; the typed code belongs to
  // no diner, so leaving the field ends in the refusal checked below.
  messages.OnModal([&](QDialog& w) {
    auto& reader = static_cast<TFctecka&>(w);
    entry = reader.kodKarty;
    reader.suiEdit1->setText("RDR12345678");
    reader.suiEdit1Exit();
  });
  form->MenuItem("Hledatip1")->trigger();
  EXPECT_EQ(entry, "karta");
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{test::U("Tuto kartu nemá nikdo.")});
  form.reset();
  Form1 = nullptr;
}

}  // namespace
}  // namespace jidelna
