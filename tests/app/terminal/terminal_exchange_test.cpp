// Full send, full receive, update, stop and start against the stand-in terminal program, through the real
// files and tables.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "app/terminal/terminal_exchange.h"
#include "app/terminal/terminal_handover.h"
#include "app/terminal/terminal_marker.h"
#include "app/terminal/terminal_protocol.h"
#include "dbf/file_io.h"
#include "platform/progress.h"
#include "tests/app/terminal/fixtures/terminal_fake.h"
#include "tests/app/terminal/fixtures/terminal_school.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;
using test::Cp;
using test::FakeTerminal;
using test::ReadLinesOf;
using test::WriteLinesTo;

// All the dates of these tests lie in 2027, the second calendar year of the school year that
// begins in 2026.
TDateTime Jan(int day) { return EncodeDate(2027, 1, day); }
TDateTime Feb(int day) { return EncodeDate(2027, 2, day); }

// Wednesday 27 January 2027: the window runs from Monday 25 January to Sunday 7 February, with the
// weekends 30/31 January and 6/7 February and the holiday of 28 January.
class TerminalExchangeTest : public testing::Test {
 protected:
  // Diner 2 has no card, so a send carries only the records of diners 1 and 3; this is why the
  // messages count 2.
  void SetUp() override {
    school.AddHoliday(28, 1);
    school.AddDiner(1, Cp("Žluťoučký kůň"), "CARD0001", "5", {}, true);
    school.AddDiner(2, Cp("Bez Karty"), "");
    school.AddDiner(3, Cp("Svoboda Petr"), "CARD0003", "2");
    // Each SetDay gives the diner, the day, the day code and the meal code; a trailing number
    // selects a meal kind other than 1.
    school.SetDay(1, Jan(25), " ", "0");   // served, "no meal": becomes "1"
    school.SetDay(1, Jan(26), "X", "2");   // cancelled: becomes "0"
    school.SetDay(1, Jan(27), " ", "3");
    school.SetDay(1, Jan(29), "S", "0");
    school.SetDay(1, Jan(30), "X", "2");   // Saturday: cancelled still means "0"
    school.SetDay(1, Feb(1), "i", "1");
    school.SetDay(1, Jan(25), "X", "0", 2);  // kind 2 is not the terminals' business
    school.SetDay(3, Jan(25), "S", "0");
    school.SetDay(3, Jan(26), "i", "0");
    // Diner 3 is not registered in month 2, so every February day of that diner goes out as '*'.
    school.SetNotRegistered(3, 2);
  }

  // What the stand-in holds after a send of the setup.
  static std::string Record1() {
    // The first 14 characters begin with Q0001 and the card, and the next 14 hold one code per day
    // of the window, Monday 25 January first. Here diner 1 gives '1', '0', '3' for 25 to 27
    // January, then '*' for the holiday, '0' for 29 January and '**' for the weekend. The 28 stars
    // and the 14-character name follow, so a whole record is 70 characters.
    return "Q0001CARD00014" "103*0**01111**" + std::string(28, '*') + "Zlutouckykun  ";
  }
  static std::string Record3() {
    // The February days are all '*' here because of SetNotRegistered(3, 2).
    return "Q0001CARD00032" "001*1*********" + std::string(28, '*') + "SvobodaPetr   ";
  }

  std::vector<std::string> Texts() const { return env.messages.Texts(); }
  const Message& LastMessage() const { return env.messages.Shown().back(); }
  // Writing the marker that a send leaves (the send date, a time and the window's Monday) lets a
  // receive test start without running Odeslani; the write check comes first, so a failure shows
  // at this step.
  void WriteMarker(TDateTime sent, TDateTime monday) {
    ASSERT_EQ(TerminalMarkerWriteProblem(env.Marker()), "");
    ASSERT_TRUE(WriteTerminalMarker(env.Marker(), {sent, "07:00:00", monday}));
  }
  // The stand-in's records as a send of the setup leaves them, without a send.
  void LoadTerminals() {
    HandOverRequest r{env.terminalDir, kFullSendRequest, {Record1(), Record3()}, false, kFullSendTiming};
    ASSERT_EQ(predaniPozadavku(r).outcome, HandOverOutcome::Status);
    // The journal is removed, so a FakeTerminal started later reports only its own requests; the
    // "no stop" checks then expect a size of 1.
    fs::remove(env.terminalDir / "fake_terminal.journal");
  }

  // The clock starts at Wednesday 27 January 2027, 7:45:03, which is the time that appears in the
  // marker and in the log labels.
  test::TerminalSurroundings env{EncodeDateTime(2027, 1, 27, 7, 45, 3)};
  test::TerminalSchool school{env.root / "data20262027", 2026};
  RecordedProgress progress;
  // Members are built in declaration order, so env and school exist before exchange takes their
  // database and terminal setting.
  TerminalExchange exchange{school.database, env.terminalSetting, 2026, progress};
};

TEST_F(TerminalExchangeTest, FullSendLoadsTheCardHoldersAndWritesTheMarker) {
  FakeTerminal fake(env.terminalDir);
  ASSERT_TRUE(exchange.Odeslani());

  // The send stops the terminals (O00), sends C and the two window lines for the Mondays 25
  // January and 1 February, then the records in order of diner id, and starts the terminals again
  // (O11).
  const std::vector<std::string> expected{"O00", "C", "W1120270125", "W2120270201", Record1(), Record3(), "O11"};
  EXPECT_EQ(fake.Requests(), std::vector<std::vector<std::string>>{expected});
  EXPECT_EQ(fake.Records(), (std::vector<std::string>{Record1(), Record3()}));
  EXPECT_TRUE(fake.Running());
  // The marker holds the date of the send, its time and the Monday on which the window begins.
  EXPECT_EQ(ReadLinesOf(env.Marker()), (std::vector<std::string>{"20270127", "07:45:03", "20270125"}));
  ASSERT_EQ(Texts(), std::vector<std::string>{Cp("Přenos (odeslání) bez chyby. Odesláno 2")});
  EXPECT_EQ(LastMessage().icon, MessageIcon::Information);
  EXPECT_EQ(LastMessage().caption, "Jidelna");

  // The order codes were normalised in the table; weekends, holidays' states and kind 2 kept.
  const std::pair<TDateTime, std::string> codes[] = {
      {Jan(25), "1"}, {Jan(26), "0"}, {Jan(27), "3"}, {Jan(28), "1"}, {Jan(29), "0"},
      {Jan(30), "0"}, {Jan(31), ""},  {Feb(1), "0"},  {Feb(5), "1"},  {Feb(6), ""}};
  // Weekdays that the setup left unset, the holiday included, read "1" after the send, while unset
  // weekend days stay empty.
  for (const auto& [day, code] : codes) EXPECT_EQ(school.GetDay(1, day).jidlo, code) << FormatDate(day);
  EXPECT_EQ(school.GetDay(1, Jan(30)).den, "X");
  EXPECT_EQ(school.GetDay(1, Jan(25), 2).jidlo, "0");

  // The log holds the request and the answer.
  const std::vector<std::string> log = env.LogLines();
  // One header line, the seven request lines and two lines for the answer give 10 lines in all.
  ASSERT_EQ(log.size(), 1u + 7u + 2u);
  EXPECT_EQ(log[0], "27.1.2027 7:45:03 toterm.CFG");
  EXPECT_EQ(log[8], "27.1.2027 7:45:03 tavmos.sta");
  EXPECT_EQ(log[9], "7,0,OK");

  // The terminals hold the window now: no second send.
  env.messages.Clear();
  // The marker left by the first send blocks a second send until a receive ends the cycle.
  EXPECT_FALSE(exchange.Odeslani());
  EXPECT_EQ(Texts(), std::vector<std::string>{Cp("Nebyl proveden příjem z terminalu")});
  EXPECT_EQ(LastMessage().icon, MessageIcon::Stop);
  EXPECT_EQ(fake.Requests().size(), 1u);
}

TEST_F(TerminalExchangeTest, FullSendOnSundayAndMondayCountsFromThatWeeksMonday) {
  FakeTerminal fake(env.terminalDir);
  // On Sunday 31 January the window still begins on Monday 25 January, the Monday of that week.
  env.clock.Set(EncodeDateTime(2027, 1, 31, 18, 0, 0));  // Sunday
  ASSERT_TRUE(exchange.Odeslani());
  EXPECT_EQ(ReadLinesOf(env.Marker())[2], "20270125");
  // The marker is deleted; otherwise the Monday send would be refused as a second send.
  ASSERT_TRUE(DeleteTerminalMarker(env.Marker()));
  env.clock.Set(EncodeDateTime(2027, 2, 1, 6, 0, 0));  // Monday
  ASSERT_TRUE(exchange.Odeslani());
  // On a Monday the window begins that same day, so the second window line names 8 February.
  EXPECT_EQ(ReadLinesOf(env.Marker()), (std::vector<std::string>{"20270201", "06:00:00", "20270201"}));
  EXPECT_EQ(fake.Requests().back()[2], "W1120270201");
  EXPECT_EQ(fake.Requests().back()[3], "W2120270208");
}

TEST_F(TerminalExchangeTest, FullSendFailuresLeaveNoMarker) {
  struct Case {
    const char* name;
    QStringList switches;
    const char* message;
    const char* logLabel;
  } cases[] = {
      {"wrong count", {"--count-delta", "-1"}, "Přenos (odeslání) se nezdařil. Opakujte! Chyba kontroly počtu",
       " chyba tavmos.sta"},
      {"count not a number", {"--status", "x7,2,OK"}, "Přenos (odeslání) se nezdařil. Opakujte! Chyba kontroly počtu",
       " chyba tavmos.sta"},
      {"no answer", {"--no-answer"}, "Přenos (odeslání) se nezdařil. Opakujte! Není kontrola z terminálu.",
       " neni tavmos.sta"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    env.messages.Clear();
    FakeTerminal fake(env.terminalDir, c.switches);
    EXPECT_FALSE(exchange.Odeslani());
    EXPECT_EQ(Texts(), std::vector<std::string>{Cp(c.message)});
    EXPECT_FALSE(fs::exists(env.Marker()));
    EXPECT_EQ(env.LogLines().back(), std::string("27.1.2027 7:45:03") + c.logLabel);
    // The day codes were normalised before the request was handed over, and a failed answer does
    // not undo them.
    EXPECT_EQ(school.GetDay(1, Jan(26)).jidlo, "0");  // the normalised codes stay
  }
}

TEST_F(TerminalExchangeTest, FullSendStopsAtAMissingMonthRow) {
  // The {2} leaves diner 4 without a February month row, which the send needs for the window's
  // second week.
  school.AddDiner(4, "Bez Unora", "CARD0004", "1", {2});
  FakeTerminal fake(env.terminalDir);
  EXPECT_FALSE(exchange.Odeslani());
  EXPECT_EQ(Texts(), std::vector<std::string>{Cp("nenašel měsíc 2 , id 4")});
  EXPECT_TRUE(fake.Requests().empty());
  // The send stops before the request file is written, so the terminals never see a partial load.
  EXPECT_FALSE(fs::exists(env.terminalDir / kFullSendRequest));
  EXPECT_FALSE(fs::exists(env.Marker()));
  EXPECT_EQ(school.GetDay(1, Jan(25)).jidlo, "1");  // what was normalised before stays
}

TEST_F(TerminalExchangeTest, FullSendIsNotHandedOverWhenTheMarkerCannotBeWritten) {
  FakeTerminal fake(env.terminalDir);
  FailingFileSystem failing(PosixFileSystem());
  // The marker's write check runs before anything else, so failing it leaves the table and the
  // terminals as they were.
  failing.FailWrite(1);  // the first write is the check's
  ScopedFileSystem scoped(failing);
  EXPECT_FALSE(exchange.Odeslani());
  EXPECT_EQ(Texts(), std::vector<std::string>{Cp("Soubor c:\\lusena\\_kdy.slo nelze zapsat. Odeslání do terminálu nebylo provedeno.")});
  EXPECT_TRUE(fake.Requests().empty());
  EXPECT_EQ(school.GetDay(1, Jan(25)).jidlo, "0");  // nothing touched
}

TEST_F(TerminalExchangeTest, AMarkerThatCannotBeWrittenAfterTheLoadIsReported) {
  FakeTerminal fake(env.terminalDir);
  FailingFileSystem failing(PosixFileSystem());
  // A failing rename makes the marker write after the load fail; the request has already been
  // handed over, so the message says that the transfer ran.
  failing.FailRename(true);
  ScopedFileSystem scoped(failing);
  EXPECT_FALSE(exchange.Odeslani());
  EXPECT_EQ(Texts(), std::vector<std::string>{Cp("Přenos (odeslání) proběhl, ale soubor c:\\lusena\\_kdy.slo se nepodařilo zapsat!")});
  EXPECT_EQ(fake.Requests().size(), 1u);
  EXPECT_FALSE(fs::exists(env.Marker()));
}

TEST_F(TerminalExchangeTest, FullSendNeverReplacesARequestNotYetTaken) {
  FakeTerminal fake(env.terminalDir);
  fake.Control({"leave-request"});
  WriteLinesTo(env.terminalDir / kRequestFile, {"O11"});
  EXPECT_FALSE(exchange.Odeslani());
  EXPECT_EQ(Texts(), std::vector<std::string>{Cp(
                         "Terminálový program ještě nepřevzal předchozí požadavek (Request.cfg). Přenos nebyl "
                         "proveden, opakujte ho později.")});
  // The waiting request keeps its content, and no marker is written, so the later send starts
  // clean.
  EXPECT_EQ(ReadLinesOf(env.terminalDir / kRequestFile), std::vector<std::string>{"O11"});
  EXPECT_FALSE(fs::exists(env.Marker()));
}

TEST_F(TerminalExchangeTest, FullReceiveMergesTheTerminalsOrders) {
  FakeTerminal fake(env.terminalDir);
  ASSERT_TRUE(exchange.Odeslani());
  env.messages.Clear();
  // Any later day will do: a full receive needs only the marker, not the day of the send.
  env.clock.Set(EncodeDateTime(2027, 2, 8, 13, 5, 0));  // any later day

  // Diners at the terminals.
  fake.Control({
      "activity CARD0001:1:0",  // cancels a served Monday: "T", "0", a change row
      "activity CARD0001:2:A",  // issued on a cancelled day: blank, "A", no change row
      "activity CARD0001:5:1",  // orders over a permanent cancellation: blank, "1", a change row
      "activity CARD0001:6:1",  // Saturday: blank whatever the terminal says
      "activity CARD0001:9:N",  // no meal
  });
  ASSERT_TRUE(exchange.Prijem(TerminalExchange::kFullReceive));
  // The count 2 is the two card holders' records returned.
  EXPECT_EQ(Texts(), std::vector<std::string>{Cp("Přenos (příjem) bez chyby. Počet 2")});
  EXPECT_EQ(LastMessage().icon, MessageIcon::Information);

  struct Expect {
    int id;
    TDateTime day;
    const char* den;
    const char* jidlo;
  } expected[] = {
      {1, Jan(25), "T", "0"}, {1, Jan(26), "", "A"}, {1, Jan(27), "", "3"}, {1, Jan(28), "", ""},
      {1, Jan(29), "", "1"},  {1, Jan(30), "", ""},  {1, Jan(31), "", ""},  {1, Feb(1), "i", "0"},
      {1, Feb(2), "T", "0"},  {1, Feb(3), "", "1"},  {1, Feb(6), "", ""},
      {3, Jan(25), "S", "0"}, {3, Jan(26), "i", "0"}, {3, Jan(27), "", "1"},
      {3, Feb(1), "T", "0"},  // not registered, sent as "*": comes back as no meal
  };
  for (const Expect& e : expected) {
    const test::TerminalSchool::Day d = school.GetDay(e.id, e.day);
    EXPECT_EQ(d.den, e.den) << e.id << " " << FormatDate(e.day);
    EXPECT_EQ(d.jidlo, e.jidlo) << e.id << " " << FormatDate(e.day);
  }
  EXPECT_EQ(school.GetDay(1, Jan(25), 2).den, "X");  // kind 2 untouched

  const std::vector<test::ChangeRow> changes = school.Changes();
  struct Change {
    int id;
    TDateTime day;
    const char* objP;
    const char* objN;
  } rows[] = {{1, Jan(25), "1", "0"}, {1, Jan(29), "0", "1"}, {1, Feb(2), "1", "0"}, {3, Feb(1), "1", "0"},
              {3, Feb(2), "1", "0"},  {3, Feb(3), "1", "0"},  {3, Feb(4), "1", "0"},  {3, Feb(5), "1", "0"}};
  ASSERT_EQ(changes.size(), std::size(rows));
  for (size_t i = 0; i < changes.size(); ++i) {
    EXPECT_EQ(changes[i].id, rows[i].id) << i;
    EXPECT_EQ(changes[i].datum, rows[i].day) << i;
    EXPECT_EQ(changes[i].objP, rows[i].objP) << i;
    EXPECT_EQ(changes[i].objN, rows[i].objN) << i;
    EXPECT_EQ(changes[i].jidlo, "1");
    EXPECT_EQ(changes[i].odkud, "t");
    // datcas takes the clock of the receive, 8 February 13:05:00, not the time of the send.
    EXPECT_EQ(changes[i].datcas, "08.02.2027 13:05:00");
  }

  // The cycle is over: marker gone, terminals stopped.
  EXPECT_FALSE(fs::exists(env.Marker()));
  // The receive asks for the answer with Y and then stops the terminals with O00, the third
  // request after the send.
  const auto requests = fake.Requests();
  EXPECT_TRUE(fs::exists(env.terminalDir / kStatusFile));
  ASSERT_EQ(requests.size(), 3u);
  EXPECT_EQ(requests[1], std::vector<std::string>{"Y"});
  EXPECT_EQ(requests[2], std::vector<std::string>{"O00"});

  const std::vector<std::string> log = env.LogLines();
  const std::vector<std::string> labels{"8.2.2027 13:05:00 topc.CFG", "8.2.2027 13:05:00 tavmos.sta",
                                        "8.2.2027 13:05:00 Output.txt"};
  // The log names each file of the cycle under the receive's time.
  for (const std::string& label : labels) EXPECT_NE(std::find(log.begin(), log.end(), label), log.end()) << label;

  // A second receive has nothing to receive.
  env.messages.Clear();
  // With the marker gone there is no send to receive from.
  EXPECT_FALSE(exchange.Prijem(TerminalExchange::kFullReceive));
  EXPECT_EQ(Texts(), std::vector<std::string>{Cp("Nebylo provedeno odeslání do terminalu")});
}

TEST_F(TerminalExchangeTest, FullReceiveFailuresKeepTheMarker) {
  struct Case {
    const char* name;
    QStringList switches;
    std::vector<std::string> messages;
    const char* logLabel;
    // True where the answer's lines were merged before the count check failed; the table then
    // shows diner 3's day even though the receive reports failure.
    bool merged;  // whether the lines were merged before the count check failed
  } cases[] = {
      {"count mismatch", {"--count-delta", "1"}, {"Přenos (příjem) se nezdařil. Opakujte! Chyba počtu."},
       " chyba v tavmos.sta", true},
      {"status 0", {"--status", "1,0,OK"}, {"Přenos (příjem) se nezdařil. Opakujte! Chyba počtu."},
       " chyba v tavmos.sta", false},
      {"count not a number", {"--status", "1,two,OK"}, {"Přenos (příjem) se nezdařil. Opakujte! Chyba počtu."},
       " chyba v tavmos.sta", false},
      {"no answer", {"--no-answer"}, {"Přenos (příjem) se nezdařil. Opakujte! Není soubor z terminálu."},
       " neni tavmos.sta", false},
      {"line too short for its codes, one line too few counted",
       {"--truncate", "27", "--count-delta", "-1"},
       {"Z terminálu přišly poškozené záznamy (kratší než 28 znaků), nebyly zapsány: 1. Jsou v protokolu "
        "c:\\terminal.log.",
        "Přenos (příjem) se nezdařil. Opakujte! Chyba počtu."},
       " chyba v tavmos.sta",
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Diner 3's day is reset in each pass, so the merged check does not see the previous case's
    // result.
    school.SetDay(3, Jan(27), " ", "2");
    {
      FakeTerminal loader(env.terminalDir);
      LoadTerminals();
    }
    WriteMarker(Jan(27), Jan(25));
    FakeTerminal fake(env.terminalDir, c.switches + QStringList{"--activity", "CARD0003:3:0"});
    env.messages.Clear();

    EXPECT_FALSE(exchange.Prijem(TerminalExchange::kFullReceive));
    std::vector<std::string> expected;
    for (const std::string& m : c.messages) expected.push_back(Cp(m));
    EXPECT_EQ(Texts(), expected);
    EXPECT_TRUE(fs::exists(env.Marker()));
    EXPECT_EQ(env.LogLines().back(), std::string("27.1.2027 7:45:03") + c.logLabel);
    EXPECT_EQ(school.GetDay(3, Jan(27)).den, c.merged ? "T" : "");
    // A failed receive sends only the Y request and never stops the terminals.
    EXPECT_EQ(fake.Requests().size(), 1u);  // no stop
  }
}

// A record cut to 27 characters beside a whole one: the cut one is counted with all lines but gives nothing,
// the whole one is merged, and the count of all lines ends the cycle.
TEST_F(TerminalExchangeTest, ALineTooShortForItsCodesIsCountedReportedAndNotMerged) {
  {
    FakeTerminal loader(env.terminalDir);
    LoadTerminals();
  }
  WriteMarker(Jan(27), Jan(25));
  // With --truncate 27, one record loses its last code character; 28 characters are needed for the
  // 14 codes after the 14 leading ones.
  FakeTerminal fake(env.terminalDir, {"--truncate", "27", "--activity", "CARD0001:3:0", "--activity", "CARD0003:3:0"});
  EXPECT_TRUE(exchange.Prijem(TerminalExchange::kFullReceive));

  EXPECT_EQ(Texts(), (std::vector<std::string>{
                         Cp("Z terminálu přišly poškozené záznamy (kratší než 28 znaků), nebyly zapsány: 1. Jsou v "
                            "protokolu c:\\terminal.log."),
                         Cp("Přenos (příjem) bez chyby. Počet 2")}));
  const std::vector<std::string> log = env.LogLines();
  // The log names the cut record and then shows its first 27 characters on the next line.
  const auto entry = std::find(log.begin(), log.end(), "27.1.2027 7:45:03 kratky zaznam Q");
  ASSERT_NE(entry, log.end());
  EXPECT_EQ(*(entry + 1), fake.Records()[0].substr(0, 27));
  // A cut record is logged as too short, not as an ordinary error line.
  EXPECT_EQ(std::find(log.begin(), log.end(), "27.1.2027 7:45:03 chyba Q"), log.end());
  EXPECT_EQ(school.GetDay(1, Jan(27)).den, "");   // the cut record: nothing taken
  EXPECT_EQ(school.GetDay(3, Jan(27)).den, "T");  // the whole one: merged
  EXPECT_FALSE(fs::exists(env.Marker()));
  ASSERT_EQ(fake.Requests().size(), 2u);
  EXPECT_EQ(fake.Requests()[1], std::vector<std::string>{"O00"});
}

// The terminal program writes a record without the trailing blanks of its name: 61 characters for a name of
// five letters. The receive needs only the card and the meal-1 codes.
TEST_F(TerminalExchangeTest, ARecordWithoutTheNamesTrailingBlanksIsMergedAndEndsTheCycle) {
  // Novák has five letters in a name field of 14, so dropping its nine trailing blanks gives 70 -
  // 9 = 61 characters.
  school.AddDiner(4, Cp("Novák"), "CARD0004", "1");
  FakeTerminal fake(env.terminalDir);
  ASSERT_TRUE(exchange.Odeslani());
  env.messages.Clear();
  fake.Control({"trim-names", "activity CARD0004:3:0", "activity CARD0001:2:2"});

  ASSERT_TRUE(exchange.Prijem(TerminalExchange::kFullReceive));
  EXPECT_EQ(Texts(), std::vector<std::string>{Cp("Přenos (příjem) bez chyby. Počet 3")});
  const std::vector<std::string> log = env.LogLines();
  const auto received = std::find_if(log.begin(), log.end(), [](const std::string& line) {
    // rfind at position 0 tests only the start of the line, the card prefix.
    return line.rfind("Q0001CARD0004", 0) == 0 && line.size() == 61;
  });
  EXPECT_NE(received, log.end());
  EXPECT_EQ(school.GetDay(4, Jan(27)).den, "T");
  EXPECT_EQ(school.GetDay(4, Jan(27)).jidlo, "0");
  // Day 2 of diner 1 takes the answer's "2"; a record with full-length names is merged alongside
  // the trimmed one.
  EXPECT_EQ(school.GetDay(1, Jan(26)).jidlo, "2");
  EXPECT_FALSE(fs::exists(env.Marker()));
}

// Day codes that the exchange does not know never reach JIDLO.DBF; every other day of the answer is stored
// as usual and the cycle ends.
TEST_F(TerminalExchangeTest, UnknownDayCodesAreReportedAndNotStored) {
  {
    FakeTerminal loader(env.terminalDir);
    LoadTerminals();
  }
  WriteMarker(Jan(27), Jan(25));
  // The five days carry the unknown codes of days 1, 2, 3, 5 and 8 of the window; day 10, 3
  // February, gets the known code B.
  const TDateTime strange[] = {Jan(25), Jan(26), Jan(27), Jan(29), Feb(1)};
  std::vector<test::TerminalSchool::Day> before;
  for (TDateTime day : strange) before.push_back(school.GetDay(1, day));
  const size_t changesBefore = school.Changes().size();
  FakeTerminal fake(env.terminalDir);
  fake.Control({"activity CARD0001:1:Z", "activity CARD0001:2:9", "activity CARD0001:3:\"",
                "activity CARD0001:5:\xFF", "activity CARD0001:8:\x1A", "activity CARD0001:10:B",
                "activity CARD0003:3:0"});

  ASSERT_TRUE(exchange.Prijem(TerminalExchange::kFullReceive));
  ASSERT_EQ(Texts().size(), 2u);
  // The list gives the card, the date and the code; the two bytes 0xFF and 0x1A appear in hex.
  EXPECT_EQ(Texts()[0], Cp("Neznámé kódy dnů z terminálu nebyly zapsány, dny zůstaly beze změny:\n"
                           "karta CARD0001, 25.01.2027, kód \"Z\"\n"
                           "karta CARD0001, 26.01.2027, kód \"9\"\n"
                           "karta CARD0001, 27.01.2027, kód \"\"\"\n"
                           "karta CARD0001, 29.01.2027, kód 0xFF\n"
                           "karta CARD0001, 01.02.2027, kód 0x1A"));
  EXPECT_EQ(env.messages.Shown()[0].icon, MessageIcon::Stop);
  EXPECT_EQ(Texts()[1], Cp("Přenos (příjem) bez chyby. Počet 2"));

  for (size_t i = 0; i < std::size(strange); ++i) {
    EXPECT_EQ(school.GetDay(1, strange[i]).den, before[i].den) << FormatDate(strange[i]);
    EXPECT_EQ(school.GetDay(1, strange[i]).jidlo, before[i].jidlo) << FormatDate(strange[i]);
  }
  EXPECT_EQ(school.GetDay(1, Feb(3)).jidlo, "B");   // the same record's known codes are stored
  EXPECT_EQ(school.GetDay(3, Jan(27)).den, "T");    // and the other diners' answers
  EXPECT_EQ(school.GetDay(3, Jan(27)).jidlo, "0");
  const std::vector<test::ChangeRow> changes = school.Changes();
  // Only change rows added by this receive are checked, and none of them may belong to diner 1 on
  // a day with an unknown code.
  for (size_t i = changesBefore; i < changes.size(); ++i)
    for (TDateTime day : strange)
      EXPECT_FALSE(changes[i].id == 1 && changes[i].datum == day) << "a change row from " << FormatDate(day);
  const std::vector<std::string> log = env.LogLines();
  // Each of the five unknown codes writes its own log line.
  EXPECT_EQ(std::count(log.begin(), log.end(), "27.1.2027 7:45:03 neznamy kod"), 5);
  EXPECT_FALSE(fs::exists(env.Marker()));
}

// An Output.txt that is a folder, or is written in UTF-8 by a terminal program set up differently, is
// named in the message and nothing is stored.
TEST_F(TerminalExchangeTest, AnAnswerThatCannotBeReadChangesNothing) {
  const std::string output = (env.terminalDir / kOutputFile).string();
  // A file of the office that a link planted by another account points to: never read, never logged.
  const fs::path victim = env.root / "victim.dbf";
  // The victim file holds a password under mode 0600; the link case must neither read it nor copy
  // it into the log.
  WriteLinesTo(victim, {"heslo=tajne"});
  fs::permissions(victim, fs::perms(0600));
  const std::string unusable = "Soubor " + output + " nelze použít: ";
  struct Case {
    const char* name;
    QStringList switches;
    std::string message;
  } cases[] = {
      {"folder", {"--output-folder"}, unusable + "je to složka."},
      {"UTF-8", {"--utf8"},
       "Soubor " + output + " není v očekávaném kódování Windows-1250 (je zřejmě v UTF-8 nebo UTF-16). "
                            "Zkontrolujte nastavení programu, který ho zapsal."},
      {"link", {"--output-link", QString::fromStdString(victim.string())},
       unusable + "je to odkaz na jiné místo, který program nenásleduje."},
      {"pipe", {"--output-pipe"}, unusable + "není to obyčejný soubor (je to roura nebo zařízení)."},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      FakeTerminal loader(env.terminalDir);
      LoadTerminals();
    }
    WriteMarker(Jan(27), Jan(25));
    std::error_code ignored;
    // A folder left by the previous case is removed; the error_code keeps a missing Output.txt
    // from throwing.
    fs::remove_all(env.terminalDir / kOutputFile, ignored);
    FakeTerminal fake(env.terminalDir, c.switches + QStringList{"--activity", "CARD0003:3:0"});
    env.messages.Clear();

    EXPECT_FALSE(exchange.Prijem(TerminalExchange::kFullReceive));
    EXPECT_EQ(Texts(), std::vector<std::string>{Cp(c.message)});
    EXPECT_EQ(school.GetDay(3, Jan(27)).den, "");
    EXPECT_TRUE(fs::exists(env.Marker()));
    EXPECT_EQ(fake.Requests().size(), 1u);  // no stop
    const std::vector<std::string> log = env.LogLines();
    ASSERT_GE(log.size(), 2u);
    // The log ends with a line marking the file problem, followed by the message itself.
    EXPECT_EQ(log[log.size() - 2], "27.1.2027 7:45:03 chyba souboru");
    EXPECT_EQ(log.back(), Cp(c.message));
    // No log line may contain the victim's password.
    for (const std::string& line : log) EXPECT_EQ(line.find("tajne"), std::string::npos) << line;
    EXPECT_EQ(ReadLinesOf(victim), std::vector<std::string>{"heslo=tajne"});
  }
}

TEST_F(TerminalExchangeTest, ReceiveGoesOnPastUnknownCardsAndOtherLines) {
  {
    FakeTerminal loader(env.terminalDir);
    LoadTerminals();
  }
  WriteMarker(Jan(27), Jan(25));
  FakeTerminal fake(env.terminalDir, {"--unknown-card", "LOST0009", "--extra-line", "E0001 terminal 2 offline",
                                      "--activity", "CARD0003:3:0"});
  EXPECT_TRUE(exchange.Prijem(TerminalExchange::kFullReceive));
  // Count 4 covers the two records, the unknown card and the extra line, so lines that are not
  // merged still count.
  EXPECT_EQ(Texts(), (std::vector<std::string>{Cp("nenašel strávníka, karta LOST0009"),
                                               Cp("Přenos (příjem) bez chyby. Počet 4")}));
  EXPECT_EQ(school.GetDay(3, Jan(27)).den, "T");
  EXPECT_FALSE(fs::exists(env.Marker()));
}

TEST_F(TerminalExchangeTest, ReceiveStopsAtAMissingMonthRow) {
  school.AddDiner(4, "Bez Unora", "CARD0004", "1", {2});
  {
    FakeTerminal loader(env.terminalDir);
    LoadTerminals();
    // A second handover adds diner 4's record, whose February days need the month row that diner 4
    // lacks.
    HandOverRequest r{env.terminalDir, kFullSendRequest,
                      {"Q0001CARD00041" "00111**11111**" + std::string(28, '*') + "BezUnora      "},
                      false, kFullSendTiming};
    ASSERT_EQ(predaniPozadavku(r).outcome, HandOverOutcome::Status);
  }
  WriteMarker(Jan(27), Jan(25));
  FakeTerminal fake(env.terminalDir);
  EXPECT_FALSE(exchange.Prijem(TerminalExchange::kFullReceive));
  EXPECT_EQ(Texts(), std::vector<std::string>{Cp("nenašel měsíc 2 , id 4")});
  // A receive stopped at the missing month keeps the marker, so the cycle can be repeated.
  EXPECT_TRUE(fs::exists(env.Marker()));
  EXPECT_EQ(school.GetDay(4, Jan(25)).den, "T");  // January was merged before
  EXPECT_EQ(school.GetDay(1, Jan(26)).jidlo, "0");
}

TEST_F(TerminalExchangeTest, ADamagedMarkerChangesNothing) {
  FakeTerminal fake(env.terminalDir);
  fs::create_directories(env.Marker().parent_path());
  // Two lines are one short of the three that a marker holds.
  const std::vector<std::string> damaged{"20270127", "07:45:03"};
  WriteLinesTo(env.Marker(), damaged);
  const std::string message = Cp("Soubor c:\\lusena\\_kdy.slo je poškozený (chybí řádek nebo datum). Přenos nebyl proveden.");

  EXPECT_FALSE(exchange.Prijem(TerminalExchange::kFullReceive));
  EXPECT_FALSE(exchange.aktuPC());
  EXPECT_FALSE(exchange.Odeslani());  // it still exists
  // The receive and the update report the damage; the send only sees that a marker exists.
  EXPECT_EQ(Texts(), (std::vector<std::string>{message, message, Cp("Nebyl proveden příjem z terminalu")}));
  EXPECT_TRUE(fake.Requests().empty());
  EXPECT_EQ(ReadLinesOf(env.Marker()), damaged);
}

TEST_F(TerminalExchangeTest, UpdateOnlyOnTheDayOfTheSend) {
  FakeTerminal fake(env.terminalDir);
  // Without a marker there is no send to update from.
  EXPECT_FALSE(exchange.aktuPC());
  EXPECT_EQ(Texts(), std::vector<std::string>{Cp("Nebylo provedeno odeslání do terminalu")});

  ASSERT_TRUE(exchange.Odeslani());
  fake.Control({"activity CARD0003:3:0"});
  env.messages.Clear();
  env.clock.Set(EncodeDateTime(2027, 1, 27, 16, 0, 0));
  ASSERT_TRUE(exchange.aktuPC());
  EXPECT_EQ(Texts(), std::vector<std::string>{Cp("Přenos (příjem) bez chyby. Počet 2")});
  EXPECT_EQ(school.GetDay(3, Jan(27)).den, "T");
  EXPECT_TRUE(fs::exists(env.Marker()));  // the cycle goes on
  // An update asks only for the answer with Y; it neither stops the terminals nor removes the
  // marker.
  EXPECT_EQ(fake.Requests().back(), std::vector<std::string>{"Y"});
  EXPECT_TRUE(fake.Running());

  env.messages.Clear();
  env.clock.Set(EncodeDateTime(2027, 1, 28, 7, 0, 0));
  EXPECT_FALSE(exchange.aktuPC());
  // On the next day the update is refused, and the message gives the date of the last send.
  EXPECT_EQ(Texts(), std::vector<std::string>{Cp("Nebylo provedeno odeslání do terminalu- poslední 27.01.2027")});
  EXPECT_EQ(fake.Requests().size(), 2u);
}

TEST_F(TerminalExchangeTest, StopAndStartAreHandedOverUnlogged) {
  FakeTerminal fake(env.terminalDir);
  ASSERT_TRUE(exchange.StopTerminalu());
  EXPECT_TRUE(fs::exists(env.terminalDir / kStatusFile));  // answered within the stop's pauses
  EXPECT_FALSE(fake.Running());
  fs::remove(env.terminalDir / kStatusFile);
  ASSERT_TRUE(exchange.StartTerminalu());
  EXPECT_TRUE(fs::exists(env.terminalDir / kStatusFile));
  EXPECT_TRUE(fake.Running());
  EXPECT_EQ(fake.Requests(), (std::vector<std::vector<std::string>>{{"O00"}, {"O11"}}));
  // Stop and start write no log and show no message.
  EXPECT_FALSE(fs::exists(env.Log()));
  EXPECT_TRUE(Texts().empty());
}

// A window that runs past August: the days of the next school year are neither sent nor stored, and
// September of this school year is never touched.
TEST_F(TerminalExchangeTest, DaysOfTheNextSchoolYearStayOut) {
  // The window from 23 August to 5 September 2027 ends in September, which belongs to the next
  // school year.
  env.clock.Set(EncodeDateTime(2027, 8, 26, 9, 0, 0));  // Thursday; window 23 August - 5 September
  school.SetDay(1, EncodeDate(2026, 9, 1), "X", "0");
  FakeTerminal fake(env.terminalDir);
  ASSERT_TRUE(exchange.Odeslani());
  const std::string sent = fake.Records()[0].substr(14, 14);
  // 23 to 27 August go as '1', the weekend as '**' and 30 and 31 August as '1'; the last five
  // days, 1 to 5 September, go as '*'.
  EXPECT_EQ(sent, "11111**11*****");

  // Day 10 of this window is 1 September 2027, a day of the next school year.
  fake.Control({"activity CARD0001:10:1"});
  ASSERT_TRUE(exchange.Prijem(TerminalExchange::kFullReceive));
  // The answer for 1 September must not land on 1 September 2026, which still keeps its own codes.
  EXPECT_EQ(school.GetDay(1, EncodeDate(2026, 9, 1)).den, "X");
  EXPECT_EQ(school.GetDay(1, EncodeDate(2026, 9, 1)).jidlo, "0");
}

}  // namespace
}  // namespace jidelna
