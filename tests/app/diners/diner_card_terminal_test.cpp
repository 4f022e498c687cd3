// Saving the diner card while the terminals hold the fortnight: a replaced card is recorded, read back
// and retired at the stand-in terminals with its days going to the new card; a new diner's first card gets
// the working days; an unchanged card asks nothing of them.
#include <gtest/gtest.h>

#include "app/diners/diner_card_save.h"
#include "app/terminal/terminal_marker.h"
#include "tests/app/diners/diner_card_fixture.h"
#include "tests/app/terminal/fixtures/terminal_fake.h"

namespace jidelna {
namespace {

using test::FakeTerminal;
using test::U;

// Wednesday 27 January 2027; the terminals hold the fortnight from Monday 25 January.
class CardTerminalSaveTest : public testing::Test {
 protected:
  CardTerminalSaveTest() {
    EXPECT_TRUE(WriteTerminalMarker(env.Marker(), {EncodeDate(2027, 1, 27), "07:00:00", EncodeDate(2027, 1, 25)}));
    test::WriteLinesTo(env.terminalDir / "fake_terminal.dat", {"RUNNING 1", "W11 25.01.2027", "W21 01.02.2027", OldRecord()});
    exchange.cestaTerminalu = env.terminalSetting;
  }

  // What the terminals hold for the old card: meal 1 cancelled on Tuesday, alternative 3 on Wednesday.
  static std::string OldRecord() { return "Q0001OLDC00012" "103*0**01111**" + std::string(28, '*') + "Novak Jan     "; }

  int Diner(const std::string& karta) {
    return tables.NewDiner({{"JMENO", U("Novák Jan")}, {"TRIDA", "1A"}, {"SKUPINA", "2"}, {"CISLO_ZAKA", "1"},
                            {"KARTA", karta}});
  }
  CardSaved Save(int id, const std::string& karta) {
    DinerCard card(tables.database, tables.dbfZa, 2, 2026, 2027);
    MealKindPages pages = card.Load(id);
    if (id == 0)
      test::CardTables::Fill(card, {{"JMENO", U("Nová Eva")}, {"TRIDA", "1A"}, {"SKUPINA", "2"}, {"CISLO_ZAKA", "2"}});
    test::CardTables::Fill(card, {{"KARTA", karta}});
    const CardSaved saved = SaveDinerCard(card, pages, exchange);
    card.Close();
    return saved;
  }
  std::vector<std::string> Cards() {
    std::vector<std::string> cards;
    for (const auto& row : tables.Rows(CanteenTable::Karty, {"KARTA"})) cards.push_back(row.at("KARTA"));
    return cards;
  }

  test::TerminalSurroundings env{EncodeDateTime(2027, 1, 27, 7, 45, 3)};
  test::CardFolder folder;
  test::CardTables tables;
  CardExchange exchange;
};

TEST_F(CardTerminalSaveTest, AReplacedCardIsLoggedRetiredAndItsDaysGoToTheNewCard) {
  const int id = Diner("OLDC0001");
  FakeTerminal fake(env.terminalDir);
  EXPECT_EQ(Save(id, "NEWC0001"), CardSaved::Saved);

  EXPECT_EQ(Cards(), std::vector<std::string>{"OLDC0001"});
  const std::string retiring = "Q0001OLDC00012" + std::string(42, '*') + "CipZrusen     ";
  const std::string renewed = "Q0001NEWC00012" "103*0**01111**" + std::string(28, '*') + "NovakJan      ";
  const auto requests = fake.Requests();
  ASSERT_EQ(requests.size(), 2u);
  EXPECT_EQ(requests[0], std::vector<std::string>{"P0001OLDC0001"});
  ASSERT_EQ(requests[1].size(), 2u);
  EXPECT_EQ(requests[1][0], retiring);
  EXPECT_EQ(requests[1][1], renewed);
  EXPECT_EQ(fake.Records(), std::vector<std::string>{renewed});
  EXPECT_TRUE(env.messages.Texts().empty());
}

TEST_F(CardTerminalSaveTest, ANewDinersCardGetsTheWorkingDaysAndAnUnchangedCardAsksNothing) {
  FakeTerminal fake(env.terminalDir);
  EXPECT_EQ(Save(0, "NEWC0002"), CardSaved::Saved);
  const auto requests = fake.Requests();
  ASSERT_EQ(requests.size(), 1u);
  EXPECT_EQ(requests[0], std::vector<std::string>{"Q0001NEWC00022" "11111**11111**" + std::string(28, '*') +
                                                  "NovaEva       "});
  EXPECT_TRUE(Cards().empty());

  EXPECT_EQ(Save(1, "NEWC0002"), CardSaved::Saved);
  EXPECT_EQ(fake.Requests().size(), 1u);
  // Emptying the card logs it but sends nothing.
  EXPECT_EQ(Save(1, ""), CardSaved::Saved);
  EXPECT_EQ(fake.Requests().size(), 1u);
  EXPECT_EQ(Cards(), std::vector<std::string>{"NEWC0002"});
}

TEST_F(CardTerminalSaveTest, TerminalsThatDoNotAnswerAreReportedAndTheSaveStands) {
  const int id = Diner("OLDC0001");
  FakeTerminal fake(env.terminalDir, {"--no-answer"});
  EXPECT_EQ(Save(id, "NEWC0001"), CardSaved::Saved);
  EXPECT_EQ(env.messages.Texts(),
            (std::vector<std::string>{U("Přenos (příjem) se nezdařil. Opakujte! Není soubor z terminálu."),
                                      U("Přenos 1 (odeslání) se nezdařil. Opakujte! Není kontrola z terminálu.")}));
  EXPECT_EQ(tables.Rows(CanteenTable::Zaci, {"KARTA"}, id)[0].at("KARTA"), "NEWC0001");
  EXPECT_EQ(Cards(), std::vector<std::string>{"OLDC0001"});
}

}  // namespace
}  // namespace jidelna
