// The unattended web exchange's read and write of one diner at the stand-in terminals: the terminals' days
// merged into the diner's kind-1 month rows, the record built from them and sent back, failures only
// logged to c:\terminal.lin.
#include <gtest/gtest.h>

#include "tests/app/terminal/terminal_single_fixture.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;
using test::Cp;
using test::FakeTerminal;
using test::Feb;
using test::Jan;

// Each test here works on the diners' kind-1 month rows for the school year 2026 and checks the
// result through what the fake terminal received (Requests, Records), the web exchange's own log
// read back as lines, and the dialog-side log and messages, which must stay empty.
class WebTerminalTest : public test::TerminalSingleTest {
 protected:
  SingleExchange Read(int id) { return internet::ctiTerm(school.database, env.terminalSetting, id, 2026); }
  SingleExchange Write(int id) { return internet::zapisTerm(school.database, env.terminalSetting, id, 2026); }
  std::vector<std::string> WebLogLines() const { return test::ReadLinesOf(WebLog()); }
};

TEST_F(WebTerminalTest, TheTerminalsDaysAreMergedIntoTheMonthRows) {
  FakeTerminal fake(env.terminalDir);
  SendAll();
  // Both days start as cancellations: 2 February keeps its terminal mark, while 3 February's
  // office mark gives way to the meal the terminal reports as issued.
  school.SetDay(1, Feb(2), "T", "0");
  school.SetDay(1, Feb(3), "X", "0");
  // The expected rows place the activity day numbers in the window: day 1 is 25 January, day 9 is
  // 2 February, day 10 is 3 February.
  fake.Control({"activity CARD0001:1:0", "activity CARD0001:9:0", "activity CARD0001:10:B"});

  ASSERT_EQ(Read(1), SingleExchange::Done);
  struct Expect {
    TDateTime day;
    const char* den;
    const char* jidlo;
  } expected[] = {
      {Jan(25), "T", "0"},  // cancelled at the terminals
      {Jan(26), "X", "0"},  // office cancellation kept
      {Jan(27), "", "3"},
      {Jan(28), "", ""},    // holiday
      {Jan(29), "S", "0"},  // permanent cancellation kept
      {Jan(30), "", ""},    // weekend
      {Feb(1), "X", "0"},   // a web cancellation still without a meal becomes an office one
      {Feb(2), "T", "0"},   // terminal cancellation kept
      {Feb(3), "", "B"},    // issued
      {Feb(5), "", "1"},
      {Feb(7), "", ""},
  };
  for (const Expect& e : expected) {
    const test::TerminalSchool::Day d = school.GetDay(1, e.day);
    EXPECT_EQ(d.den, e.den) << FormatDate(e.day);
    EXPECT_EQ(d.jidlo, e.jidlo) << FormatDate(e.day);
  }
  // The third argument picks the kind-2 row, which the merge must leave as it was.
  EXPECT_EQ(school.GetDay(1, Jan(25), 2).den, "X");  // kind 2 untouched
  EXPECT_TRUE(school.Changes().empty());
  // The read sends exactly one request to the terminal.
  EXPECT_EQ(fake.Requests(), std::vector<std::vector<std::string>>{{"P0001CARD0001"}});
  // A good read logs only its three file labels, in this order.
  EXPECT_EQ(Labels(WebLogLines()), (std::vector<std::string>{" topc1.CFG", " tavmos.sta", " Output.txt"}));
  // The dialog's terminal log is never created by the web exchange.
  EXPECT_FALSE(fs::exists(env.Log()));
  EXPECT_TRUE(Texts().empty());
}

// A week after the send: the record holds this week and the next, from the rows, codes normalised.

// A day code the exchange does not know leaves its day as it was and is only logged.
TEST_F(WebTerminalTest, AnUnknownDayCodeIsLoggedAndNotStored) {
  FakeTerminal fake(env.terminalDir);
  SendAll();
  const test::TerminalSchool::Day before = school.GetDay(1, Jan(27));
  // Day 3 (27 January) gets a code byte the exchange cannot read; day 10 still carries a valid
  // code.
  fake.Control({"activity CARD0001:3:\xFF", "activity CARD0001:10:B"});

  ASSERT_EQ(Read(1), SingleExchange::Done);
  EXPECT_EQ(school.GetDay(1, Jan(27)).den, before.den);
  EXPECT_EQ(school.GetDay(1, Jan(27)).jidlo, before.jidlo);
  // The bad day does not stop the rest of the record from being merged.
  EXPECT_EQ(school.GetDay(1, Feb(3)).jidlo, "B");
  const std::vector<std::string> log = WebLogLines();
  EXPECT_EQ(Labels(log), (std::vector<std::string>{" topc1.CFG", " tavmos.sta", " Output.txt", " neznamy kod"}));
  // The log line names the card, the day and the raw code in hex.
  EXPECT_EQ(log.back(), Cp("karta CARD0001, 27.01.2027, kód 0xFF"));
  EXPECT_TRUE(Texts().empty());
}
TEST_F(WebTerminalTest, TheRecordIsBuiltFromTheMonthRowsOfThisWeek) {
  FakeTerminal fake(env.terminalDir);
  SendAll();
  // Moving the clock moves the window, so the record starts at 1 February.
  env.clock.Set(EncodeDateTime(2027, 2, 3, 9, 0, 0));  // Wednesday; window 1-14 February
  school.AddHoliday(10, 2);
  school.SetDay(1, Feb(1), "i", "1");
  school.SetDay(1, Feb(2), " ", "0");
  school.SetDay(1, Feb(3), " ", "B");
  school.SetDay(1, Feb(4), "X", "2");
  school.SetDay(1, Feb(5), " ", " ");
  school.SetDay(1, Feb(6), "X", "2");
  // Diner 3 has no registration in February.
  school.SetNotRegistered(3, 2);

  ASSERT_EQ(Write(1), SingleExchange::Done);
  ASSERT_EQ(Write(3), SingleExchange::Done);
  // Traced from the rows: 1 February (den i, meal 1) goes out as 0; 2 February (blank, meal 0) as
  // 1; 3 February keeps B; 6–7 February are weekend stars; the holiday on 10 February is a star.
  // The last 28 days are stars.
  const std::string record1 = "Q0001CARD00014" "01B01**11*11**" + std::string(28, '*') + "Zlutouckykun  ";
  // With no February registration, all 42 day characters are stars.
  const std::string record3 = "Q0001CARD00032" + std::string(42, '*') + "SvobodaPetr   ";
  EXPECT_EQ(fake.Requests(), (std::vector<std::vector<std::string>>{{record1}, {record3}}));
  EXPECT_EQ(fake.Records(), (std::vector<std::string>{record1, record3}));

  // What the rows hold after the write: the codes are normalised; for example, 6 February is
  // stored as 0 although it was sent as a star.
  const std::pair<TDateTime, const char*> stored[] = {{Feb(1), "0"}, {Feb(2), "1"}, {Feb(3), "B"}, {Feb(4), "0"},
                                                      {Feb(5), "1"}, {Feb(6), "0"}, {Feb(10), "1"}, {Feb(13), ""}};
  for (const auto& [day, code] : stored) EXPECT_EQ(school.GetDay(1, day).jidlo, code) << FormatDate(day);
  // Each write logs the configuration file and then the status file.
  EXPECT_EQ(Labels(WebLogLines()), (std::vector<std::string>{" toterm1.CFG", " tavmos.sta", " toterm1.CFG",
                                                              " tavmos.sta"}));
  EXPECT_TRUE(Texts().empty());
}

TEST_F(WebTerminalTest, NothingIsExchangedOutsideItsConditions) {
  FakeTerminal fake(env.terminalDir);
  SendAll();
  // These are the marker lines written by the send, reused by every case that needs a marker from
  // today.
  const std::vector<std::string> sentToday = test::ReadLinesOf(env.Marker());
  struct Case {
    const char* name;
    std::string directory;
    int id;
    std::vector<std::string> marker;  // none: no marker
    bool writes;                      // whether the write goes ahead all the same
  } cases[] = {
      {"no terminal directory", "", 1, sentToday, false},
      {"no marker", env.terminalSetting, 1, {}, false},
      {"diner without a card", env.terminalSetting, 2, sentToday, false},
      {"no such diner", env.terminalSetting, 99, sentToday, false},
      {"sent yesterday", env.terminalSetting, 1, {"20270126", "07:00:00", "20270125"}, true},
  };
  // This counts the requests the cases so far should have produced.
  size_t requests = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts from its own marker state, with no marker or the one listed.
    fs::remove(env.Marker());
    if (!c.marker.empty()) test::WriteLinesTo(env.Marker(), c.marker);
    // The read goes ahead in none of these cases.
    EXPECT_EQ(internet::ctiTerm(school.database, c.directory, c.id, 2026), SingleExchange::NotNeeded);
    EXPECT_EQ(internet::zapisTerm(school.database, c.directory, c.id, 2026),
              c.writes ? SingleExchange::Done : SingleExchange::NotNeeded);
    if (c.writes) ++requests;
    EXPECT_EQ(fake.Requests().size(), requests);
  }
  // Only the "sent yesterday" case wrote, and it sent diner 1's record.
  EXPECT_EQ(fake.Requests(), (std::vector<std::vector<std::string>>{{Record1()}}));
  EXPECT_TRUE(Texts().empty());
}

TEST_F(WebTerminalTest, AMissingMonthRowStopsTheReadAndTheWrite) {
  FakeTerminal fake(env.terminalDir);
  SendAll();
  // Diner 4 is added with {2}; the read below then reports month 2 as not found for this diner.
  school.AddDiner(4, "Bez Unora", "CARD0004", "1", {2});
  // The terminal must know card 4, so its record is handed over directly, like a full send.
  const std::string record4 = "Q0001CARD00041" "01111**11111**" + std::string(28, '*') + "BezUnora      ";
  ASSERT_EQ(predaniPozadavku({env.terminalDir, kFullSendRequest, {record4}, false, kFullSendTiming}).outcome,
            HandOverOutcome::Status);
  // Removing the journal empties fake.Requests(), so the count below holds only the read's
  // request.
  fs::remove(env.terminalDir / "fake_terminal.journal");

  EXPECT_EQ(Read(4), SingleExchange::Failed);
  // The log line is the current time followed by the month and the diner id.
  EXPECT_EQ(WebLogLines().back(), std::string(kNow) + Cp("nenašel měsíc 2 , id 4"));
  EXPECT_EQ(school.GetDay(4, Jan(25)).den, "T");  // January was merged before
  EXPECT_EQ(school.GetDay(4, Jan(26)).jidlo, "1");

  school.SetDay(4, Jan(29), "X", "1");
  const std::vector<std::string> logBefore = WebLogLines();
  EXPECT_EQ(Write(4), SingleExchange::Failed);
  EXPECT_EQ(fake.Requests().size(), 1u);  // the read's only
  EXPECT_FALSE(fs::exists(env.terminalDir / kSingleWriteRequest));
  // The failed write adds nothing to the web log.
  EXPECT_EQ(WebLogLines(), logBefore);
  EXPECT_EQ(school.GetDay(4, Jan(29)).jidlo, "0");  // normalised before the stop, and kept
  EXPECT_TRUE(Texts().empty());
}

TEST_F(WebTerminalTest, FailuresAreOnlyLogged) {
  struct Case {
    const char* name;
    QStringList switches;
    bool read;
    const char* logLabel;
  } cases[] = {
      {"read: no answer", {"--no-answer"}, true, " neni tavmos.sta"},
      {"read: count", {"--status", "1,0,OK"}, true, " chyba v tavmos.sta"},
      {"read: cut record", {"--truncate", "27"}, true, " chyba Q"},
      {"write: no answer", {"--no-answer"}, false, " neni tavmos.sta"},
      {"write: count", {"--count-delta", "1"}, false, " chyba tavmos.sta"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    {
      // The loader's scope ends before the failing fake starts, so only one fake runs at a time.
      FakeTerminal loader(env.terminalDir);
      SendAll();
    }
    // This starts an empty log, so the last label belongs to this case.
    fs::remove(WebLog());
    // An activity on day 1 is queued so that any merge would show on 25 January.
    FakeTerminal fake(env.terminalDir, c.switches + QStringList{"--activity", "CARD0001:1:0"});
    EXPECT_EQ(c.read ? Read(1) : Write(1), SingleExchange::Failed);
    EXPECT_EQ(Labels(WebLogLines()).back(), c.logLabel);
    EXPECT_EQ(school.GetDay(1, Jan(25)).den, "");  // nothing merged
    EXPECT_TRUE(Texts().empty());
  }
}

// A window that runs past August: the days of the next school year are sent as "*" and September of this
// school year is never touched.
TEST_F(WebTerminalTest, DaysOfTheNextSchoolYearStayOut) {
  // The window runs from 23 August to 5 September, so days 10 to 14 belong to the next school
  // year.
  env.clock.Set(EncodeDateTime(2027, 8, 26, 9, 0, 0));  // Thursday; window 23 August - 5 September
  // This is September of this school year, the row a wrong year mapping would hit.
  school.SetDay(1, EncodeDate(2026, 9, 1), "X", "0");
  FakeTerminal fake(env.terminalDir);
  SendAll();
  // Day 10 falls on 1 September 2027; day 1 falls on 23 August.
  fake.Control({"activity CARD0001:10:1", "activity CARD0001:1:0"});
  ASSERT_EQ(Read(1), SingleExchange::Done);
  EXPECT_EQ(school.GetDay(1, EncodeDate(2027, 8, 23)).den, "T");
  ASSERT_EQ(Write(1), SingleExchange::Done);
  // The 14 day characters follow the 14-character head: 23 August is 0, the weekdays up to 31
  // August are 1, the weekends are stars, and 1–5 September are all stars.
  EXPECT_EQ(fake.Requests().back()[0].substr(14, 14), "01111**11*****");
  EXPECT_EQ(school.GetDay(1, EncodeDate(2026, 9, 1)).den, "X");
  EXPECT_EQ(school.GetDay(1, EncodeDate(2026, 9, 1)).jidlo, "0");
}

}  // namespace
}  // namespace jidelna
