// The diner card's read and write of one diner at the stand-in terminals: a replaced card is retired and
// hands its days to the new one, a first card gets the working days, and failures are shown.
#include <gtest/gtest.h>

#include "app/terminal/terminal_log.h"
#include "tests/app/terminal/terminal_single_fixture.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;
using test::Cp;
using test::FakeTerminal;
using test::Jan;

// Each test works on the fixture's school after its own full send, so the terminals start with the
// records of diners 1 and 3.
class CardTerminalTest : public test::TerminalSingleTest {
 protected:
  // Diner 1's name and group 5 with a card chosen by the test; the group is sent as 4.
  TerminalDiner Diner1(const std::string& karta) const { return {karta, "5", Cp("Žluťoučký kůň")}; }
  const Message& LastMessage() const { return env.messages.Shown().back(); }
};

TEST_F(CardTerminalTest, AReplacedCardIsRetiredAndItsDaysGoToTheNewCard) {
  FakeTerminal fake(env.terminalDir);
  SendAll();
  // The diner's change at position 3 turns the sent '3' into '0', which is why the read record
  // below differs from Record1.
  fake.Control({"activity CARD0001:3:0"});  // the diner cancelled Wednesday at a terminal

  const TerminalDiner saved = Diner1("NEWC0001");
  std::string zaznamTerminalu;
  // The read asks the terminals for the old card and stores the whole record it receives in
  // zaznamTerminalu for the later write.
  ASSERT_EQ(ctiZTerminalu(env.terminalSetting, saved, "CARD0001", zaznamTerminalu), SingleExchange::Done);
  const std::string old = "Q0001CARD00014" "100*0**01111**" + std::string(28, '*') + "Zlutouckykun  ";
  EXPECT_EQ(zaznamTerminalu, old);
  // Given the old record, the write sends two lines together: the retiring line for the old card,
  // then a record for the new card carrying the old card's day codes with the saved group and
  // name.
  ASSERT_EQ(zapisDoTerminalu(env.terminalSetting, saved, zaznamTerminalu), SingleExchange::Done);

  const std::string retiring = "Q0001CARD00014" + std::string(42, '*') + "CipZrusen     ";
  const std::string renewed = "Q0001NEWC00014" "100*0**01111**" + std::string(28, '*') + "Zlutouckykun  ";
  EXPECT_EQ(fake.Requests(), (std::vector<std::vector<std::string>>{{"P0001CARD0001"}, {retiring, renewed}}));
  // After the exchange the old card is gone from the terminals and the new record follows diner
  // 3's record.
  EXPECT_EQ(fake.Records(), (std::vector<std::string>{Record3(), renewed}));
  EXPECT_TRUE(Texts().empty());
  EXPECT_EQ(Labels(env.LogLines()), (std::vector<std::string>{" topc1.CFG", " tavmos.sta", " Output.txt",
                                                               " toterm1.CFG", " tavmos.sta"}));
}

// With no old record the new card gets '1' on every working position and '*' on the weekends,
// whatever the tables hold; the holiday at position 4 is still sent as '1'.
TEST_F(CardTerminalTest, AFirstCardGetsTheWorkingDaysWhateverIsStored) {
  FakeTerminal fake(env.terminalDir);
  SendAll();
  school.SetDay(2, Jan(25), "X", "0");
  const TerminalDiner saved{"NEWC0002", "1", Cp("Bez Karty")};
  ASSERT_EQ(zapisDoTerminalu(env.terminalSetting, saved, ""), SingleExchange::Done);
  const std::string record = "Q0001NEWC00021" "11111**11111**" + std::string(28, '*') + "BezKarty      ";
  EXPECT_EQ(fake.Requests(), std::vector<std::vector<std::string>>{{record}});
  EXPECT_EQ(fake.Records().back(), record);
}

TEST_F(CardTerminalTest, NothingIsExchangedWithoutCardMarkerOrDirectory) {
  FakeTerminal fake(env.terminalDir);
  SendAll();
  struct Case {
    const char* name;
    std::string directory;
    std::string savedCard;
    bool marker;
  } cases[] = {
      {"card removed", env.terminalSetting, "", true},
      {"card blanks only", env.terminalSetting, "        ", true},
      {"no terminal directory", "", "NEWC0001", true},
      {"no marker", env.terminalSetting, "NEWC0001", false},
  };
  // The marker is removed only in the last case, so the earlier cases fail on the card or the
  // directory alone.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    if (!c.marker) fs::remove(env.Marker());
    std::string zaznamTerminalu;
    EXPECT_EQ(ctiZTerminalu(c.directory, Diner1(c.savedCard), "CARD0001", zaznamTerminalu),
              SingleExchange::NotNeeded);
    EXPECT_EQ(zapisDoTerminalu(c.directory, Diner1(c.savedCard), Record1()), SingleExchange::NotNeeded);
    EXPECT_EQ(zaznamTerminalu, "");
  }
  EXPECT_TRUE(fake.Requests().empty());
  EXPECT_TRUE(Texts().empty());
  // No exchange was attempted, so not even the log was created.
  EXPECT_FALSE(fs::exists(env.Log()));
}

TEST_F(CardTerminalTest, TheWriteDoesNotAskWhenTheSendWasMade) {
  WriteMarker(Jan(18), Jan(18));  // last week's send, never received
  FakeTerminal fake(env.terminalDir);
  // A marker from an earlier week is enough for the write; only the grid's read asks for a send
  // made today.
  EXPECT_EQ(zapisDoTerminalu(env.terminalSetting, Diner1("NEWC0001"), ""), SingleExchange::Done);
  EXPECT_EQ(fake.Requests().size(), 1u);
}

TEST_F(CardTerminalTest, AFailedReadIsShownAndTheNewCardGoesAlone) {
  struct Case {
    const char* name;
    QStringList switches;
    const char* oldCard;
    std::string message;
    const char* logLabel;
  } cases[] = {
      {"no answer", {"--no-answer"}, "CARD0001", "Přenos (příjem) se nezdařil. Opakujte! Není soubor z terminálu.",
       " neni tavmos.sta"},
      {"card unknown at the terminals", {}, "LOST0009", "Přenos (příjem) se nezdařil. Opakujte! Chyba počtu.",
       " chyba v tavmos.sta"},
      {"count not the text 1", {"--status", "1, 1,OK"}, "CARD0001", "Přenos (příjem) se nezdařil. Opakujte! Chyba počtu.",
       " chyba v tavmos.sta"},
      {"first line not a record", {"--extra-line", "E0001 terminal 2 offline"}, "LOST0009",
       "Přenos (příjem) se nezdařil. Opakujte! Chyba není Q", " chyba Q"},
      {"cut record", {"--truncate", "27"}, "CARD0001", "Přenos (příjem) se nezdařil. Opakujte! Chyba není Q",
       " chyba Q"},
      {"answer in a folder", {"--output-folder"}, "CARD0001",
       "Soubor " + (env.terminalDir / kOutputFile).string() + " nelze použít: je to složka.",
       " chyba souboru"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      FakeTerminal loader(env.terminalDir);
      SendAll();
    }
    FakeTerminal fake(env.terminalDir, c.switches);
    std::string zaznamTerminalu;
    // A failed read shows one stop message, leaves zaznamTerminalu empty and writes its own label
    // last in the log.
    EXPECT_EQ(ctiZTerminalu(env.terminalSetting, Diner1("NEWC0001"), c.oldCard, zaznamTerminalu),
              SingleExchange::Failed);
    EXPECT_EQ(zaznamTerminalu, "");
    EXPECT_EQ(Texts(), std::vector<std::string>{Cp(c.message)});
    EXPECT_EQ(LastMessage().caption, "Pozor");
    EXPECT_EQ(LastMessage().icon, MessageIcon::Stop);
    EXPECT_EQ(LastMessage().buttons, std::vector<std::string>{"OK"});
    EXPECT_EQ(Labels(env.LogLines()).back(), c.logLabel);

    // The write is tried after every failure except the one where the terminals gave no answer.
    if (c.switches.contains("--no-answer")) continue;
    // Since the failed read left no old record, the write sends the new card alone, as for a first
    // card.
    ASSERT_EQ(zapisDoTerminalu(env.terminalSetting, Diner1("NEWC0001"), zaznamTerminalu), SingleExchange::Done);
    const std::vector<std::string> sent = fake.Requests().back();
    ASSERT_EQ(sent.size(), 1u);
    // The 23 characters after the prefix are the card, the group sent as 4 and the working-day
    // codes of a first card.
    EXPECT_EQ(sent[0].substr(5, 23), "NEWC00014" "11111**11111**");
  }
}

// A missing answer gives one text, while a count that does not match the lines sent gives the
// other; with a replacement two lines are sent, so a count one short also fails.
TEST_F(CardTerminalTest, AFailedWriteIsShown) {
  struct Case {
    const char* name;
    QStringList switches;
    bool replacing;
    const char* message;
    const char* logLabel;
  } cases[] = {
      {"no answer", {"--no-answer"}, false, "Přenos 1 (odeslání) se nezdařil. Opakujte! Není kontrola z terminálu.",
       " neni tavmos.sta"},
      {"count", {"--count-delta", "1"}, false, "Přenos 2 (odeslání) se nezdařil. Opakujte! Chyba kontroly počtu",
       " chyba tavmos.sta"},
      {"one of two lines taken", {"--count-delta", "-1"}, true,
       "Přenos 2 (odeslání) se nezdařil. Opakujte! Chyba kontroly počtu", " chyba tavmos.sta"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      FakeTerminal loader(env.terminalDir);
      SendAll();
    }
    FakeTerminal fake(env.terminalDir, c.switches);
    EXPECT_EQ(zapisDoTerminalu(env.terminalSetting, Diner1("NEWC0001"), c.replacing ? Record1() : ""),
              SingleExchange::Failed);
    EXPECT_EQ(Texts(), std::vector<std::string>{Cp(c.message)});
    EXPECT_EQ(LastMessage().caption, "Pozor");
    EXPECT_EQ(LastMessage().icon, MessageIcon::Stop);
    EXPECT_EQ(Labels(env.LogLines()).back(), c.logLabel);
  }
}

TEST_F(CardTerminalTest, ARequestNotYetTakenIsNeverReplaced) {
  FakeTerminal fake(env.terminalDir);
  SendAll();
  fake.Control({"leave-request"});
  test::WriteLinesTo(env.terminalDir / kRequestFile, {"O11"});
  std::string zaznamTerminalu;
  EXPECT_EQ(ctiZTerminalu(env.terminalSetting, Diner1("NEWC0001"), "CARD0001", zaznamTerminalu),
            SingleExchange::Failed);
  EXPECT_EQ(zapisDoTerminalu(env.terminalSetting, Diner1("NEWC0001"), ""), SingleExchange::Failed);
  const std::string pending = Cp(
      "Terminálový program ještě nepřevzal předchozí požadavek (Request.cfg). Přenos nebyl proveden, opakujte ho "
      "později.");
  EXPECT_EQ(Texts(), (std::vector<std::string>{pending, pending}));
  // The file still holds exactly what the test wrote.
  EXPECT_EQ(test::ReadLinesOf(env.terminalDir / kRequestFile), std::vector<std::string>{"O11"});
  // Each refused transfer logs its own entry, and both entries carry the same label.
  EXPECT_EQ(Labels(env.LogLines()), (std::vector<std::string>{kLogRequestPending, kLogRequestPending}));
}

}  // namespace
}  // namespace jidelna
