// The download of the web's changes against the private MariaDB server: changes merged into the month rows
// with their change-log rows, the rows marked read, the protocol izmeny.txt, the refusals and the rows that
// cannot be applied.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/text_files.h"
#include "app/web/web_download.h"
#include "app/web/web_error_log.h"
#include "app/web/web_query.h"
#include "app/web/web_script.h"
#include "platform/clock.h"
#include "platform/codec.h"
#include "platform/progress.h"
#include "platform/qt/scripted_messages.h"
#include "platform/shell.h"
#include "tests/app/terminal/fixtures/terminal_school.h"
#include "tests/app/web/web_download_fixture.h"
#include "tests/app/web/web_test_server.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;

// Expected texts are written here in UTF-8 and passed through Utf8ToCp1250 before they are
// compared with the messages and the protocol lines the download produces.
std::string Cp(const char* utf8) { return Utf8ToCp1250(utf8); }
// The year defaults to 2013, the fixture's school year 2013/2014, so a test names another year
// only on purpose, as Day(9, 3, 2014) does for the next school year.
TDateTime Day(int month, int day, int year = 2013) { return EncodeDate(year, month, day); }

// Calls a hook at the first change applied: the web side acting while the download runs.
class HookProgress : public Progress {
 public:
  std::function<void()> onFirstStep;
  // Only position 1 runs the hook, and an empty onFirstStep does nothing, so the web side can act
  // at most once for each Step(1) the download reports.
  void Step(int position) override {
    if (position == 1 && onFirstStep) onFirstStep();
  }
};

// School year 2013/2014, today Thursday 10 October 2013.
class WebDownloadTest : public testing_web::WebServerTest {
 protected:
  void SetUp() override {
    WebServerTest::SetUp();
    // The directory is named after keyText_ and emptied first, so a marker, protocol or script
    // left by an earlier run with the same key cannot reach this one.
    dir_ = fs::temp_directory_path() / ("jidelna-webdownload-" + keyText_);
    fs::remove_all(dir_);
    school_.emplace(dir_ / "data", 2013);
    connection_.SetSettings(settings_);
    // Script failures go through HandleWebScriptError, which writes the error log into dir_, the
    // same directory the download writes into.
    script_.SetOnError([this](const WebScriptFailure& failure) {
      HandleWebScriptError(connection_, dir_ / kWebErrorLogName, Now(), failure);
    });
    settings_download_.schoolKeyText = keyText_;
    settings_download_.skolniRokOd = 2013;
  }
  void TearDown() override {
    school_.reset();
    fs::remove_all(dir_);
    WebServerTest::TearDown();
  }

  // Returns nullopt when the script throws WebScriptError. changesRead_ is updated only when
  // Manual returns, so after a failure it keeps its earlier value.
  std::optional<WebDownloadOutcome> Download() {
    WebDownload download(school_->database, connection_, script_, query_, progress_);
    try {
      // The marker _kdy.slo decides the refusal, and dir_ receives izmeny.txt and a.txt, which the
      // tests below read.
      const WebDownloadOutcome outcome = download.Manual(settings_download_, {dir_ / "_kdy.slo", dir_});
      changesRead_ = download.ChangesRead();
      return outcome;
    } catch (const WebScriptError&) {
      return std::nullopt;
    }
  }

  void AddChange(int id, TDateTime day, const std::string& objP, const std::string& objN,
                 const std::string& kind = "1", const std::string& skupina = "1", const char* typ = nullptr,
                 const std::string& datcas = "2013-10-09 18:30:05") {
    test::AddWebChange(admin_, keyText_, id, day, objP, objN, kind, skupina, typ, datcas);
  }
  // Callers append " AND ..." to this clause, so it must stay a complete WHERE on the school's own
  // key.
  std::string Own() const { return " WHERE ICO='" + keyText_ + "'"; }
  std::string Unread() { return Scalar("SELECT COUNT(*) FROM zmeny" + Own() + " AND precteno IS NULL"); }

  using Change = std::tuple<int, std::string, std::string, std::string, std::string, std::string, std::string>;
  // Flattens the local change-log rows into tuples with the date formatted as dd.mm.yyyy, so a
  // whole log can be compared with one EXPECT_EQ.
  std::vector<Change> Changes() {
    std::vector<Change> out;
    for (const test::ChangeRow& c : school_->Changes())
      out.emplace_back(c.id, FormatDate(c.datum), c.jidlo, c.objP, c.objN, c.datcas, c.odkud);
    return out;
  }

  fs::path dir_;
  // The last line of izmeny.txt ("10.10.2013 9:00:00") comes from this fixed time.
  FixedClock clock_{EncodeDateTime(2013, 10, 10, 9, 0, 0)};
  ScriptedMessages messages_;
  RecordedShell shell_;
  std::optional<test::TerminalSchool> school_;
  WebConnection connection_;
  WebScript script_{connection_};
  WebQuery query_{connection_};
  HookProgress progress_;
  WebDownloadSettings settings_download_;
  // Stays 0 when Download throws, because the assignment after Manual is skipped.
  int changesRead_ = 0;
};

TEST_F(WebDownloadTest, ChangesArriveInTheMonthRowsWithTheirChangeLog) {
  school_->AddDiner(1, "A", "00000001", "1", {}, true);
  school_->AddDiner(2, "B", "00000002");
  school_->SetDay(1, Day(10, 14), "X", "1");  // the office's cancellation, cancelled on the web too
  school_->SetDay(1, Day(10, 15), "X", "0");  // ordered again on the web
  school_->SetDay(2, Day(10, 17), "T", "0");
  AddChange(1, Day(10, 14), "1", "0");
  AddChange(1, Day(10, 15), "0", "2", "1", "1", nullptr, "2013-10-09 18:31:00");
  AddChange(1, Day(10, 16), "0", "1", "2", "1", "w");  // meal kind 2, a change of another kind: "m"
  AddChange(2, Day(10, 17), "0", "1", "1", "1", nullptr, "2013-10-09 19:00:00");
  AddChange(2, Day(10, 17), "1", "3", "1", "1", nullptr, "2013-10-09 19:05:00");  // the later one wins
  // A snapshot of the other school's rows, taken before the download, shows afterwards that only
  // this school's rows were touched.
  const std::string otherSchool = OtherSchoolRowCounts();
  // The change added at the first step is newer than what the download has already read, so it
  // must be neither applied nor marked read.
  progress_.onFirstStep = [&] { AddChange(2, Day(10, 18), "1", "0"); };  // arrives during the download

  ASSERT_EQ(Download(), WebDownloadOutcome::Done);

  // Counts the five rows present at the start. The row added by the hook is not among them.
  EXPECT_EQ(changesRead_, 5);
  const std::pair<TDateTime, test::TerminalSchool::Day> expected1[] = {
      {Day(10, 14), {"i", "0"}}, {Day(10, 15), {"", "2"}}, {Day(10, 16), {"", ""}}};
  for (const auto& [day, d] : expected1) {
    EXPECT_EQ(school_->GetDay(1, day).den, d.den) << FormatDate(day);
    EXPECT_EQ(school_->GetDay(1, day).jidlo, d.jidlo) << FormatDate(day);
  }
  EXPECT_EQ(school_->GetDay(1, Day(10, 16), 2).jidlo, "1");
  EXPECT_EQ(school_->GetDay(2, Day(10, 17)).den, "");
  EXPECT_EQ(school_->GetDay(2, Day(10, 17)).jidlo, "3");
  EXPECT_EQ(school_->GetDay(2, Day(10, 18)).jidlo, "");  // the late change is not applied...
  EXPECT_EQ(Unread(), "1");                               // ...and stays for the next download
  // Each web row leaves one log row. Ordinary rows get odkud "i"; the row with typ "w" gets "m".
  // Both rows for diner 2 on 17.10. are logged, even though only the later one decides the day.
  EXPECT_EQ(Changes(), (std::vector<Change>{
                           {1, "14.10.2013", "1", "1", "0", "09.10.2013 18:30:05", "i"},
                           {1, "15.10.2013", "1", "0", "2", "09.10.2013 18:31:00", "i"},
                           {1, "16.10.2013", "2", "0", "1", "09.10.2013 18:30:05", "m"},
                           {2, "17.10.2013", "1", "0", "1", "09.10.2013 19:00:00", "i"},
                           {2, "17.10.2013", "1", "1", "3", "09.10.2013 19:05:00", "i"},
                       }));
  EXPECT_NE(Scalar("SELECT precteno FROM skola" + Own()), "");
  // Every row read in one download carries the same precteno value, so exactly one distinct
  // timestamp is expected.
  EXPECT_EQ(Scalar("SELECT COUNT(DISTINCT precteno) FROM zmeny" + Own() + " AND precteno IS NOT NULL"), "1");
  EXPECT_EQ(OtherSchoolRowCounts(), otherSchool);
  // The other school's unread row and its precteno stay as they were seeded: the download stays
  // within its own key.
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM zmeny WHERE ICO='87654321' AND precteno IS NULL"), "1");
  EXPECT_EQ(Scalar("SELECT precteno FROM skola WHERE ICO='87654321'"), "2013-09-02 09:00:00");

  ASSERT_EQ(messages_.Shown().size(), 1u);
  EXPECT_EQ(messages_.Shown()[0],
            (Message{"Jidelna", Cp("Změny zapsány."), MessageIcon::Information, {"Protokol", "OK"}}));
  // The first button opens the protocol.
  EXPECT_EQ(shell_.Opened(), std::vector<std::string>{(dir_ / "izmeny.txt").string()});
}

TEST_F(WebDownloadTest, RefusesOrFindsNothingAndChangesNothing) {
  struct Case {
    const char* name;
    bool marker;
    const char* key;  // nullptr: the school's own
    bool change;
    std::string message;
    MessageIcon icon;
  } cases[] = {
      {"marker", true, nullptr, true, Cp("Nebyl proveden příjem z terminalu"), MessageIcon::Stop},
      {"no key", false, "", true,
       Cp("Není zadáno IČO školy (číslo organizace v nastavení školy). Bez něj nelze změny z internetu přijmout."),
       MessageIcon::Stop},
      {"bad key", false, "12'; drop", true, InvalidSchoolKeyMessage("12'; drop"), MessageIcon::Stop},
      {"nothing unread", false, nullptr, false, Cp("Na serveru nejsou změny."), MessageIcon::Information},
  };
  school_->AddDiner(1, "A", "00000001");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.Clear();
    // Every case starts with no web rows for the school, so the count checked by Unread depends
    // only on this case's AddChange.
    admin_.Execute("DELETE FROM zmeny" + Own());
    if (c.change) AddChange(1, Day(10, 14), "1", "0");
    // A marker with three lines is enough for the refusal. It is removed again at the end of each
    // case, so later cases do not see it.
    if (c.marker) test::WriteLinesTo(dir_ / "_kdy.slo", {"20131007", "07:00:00", "20131007"});
    settings_download_.schoolKeyText = c.key ? c.key : keyText_;

    const auto outcome = Download();

    // From the table, the three refusals (marker, no key, bad key) all have a change waiting and
    // end Refused. Only "nothing unread" has none and ends NoChanges.
    EXPECT_EQ(outcome, c.change ? WebDownloadOutcome::Refused : WebDownloadOutcome::NoChanges);
    ASSERT_EQ(messages_.Shown().size(), 1u);
    EXPECT_EQ(messages_.Shown()[0].text, c.message);
    EXPECT_EQ(messages_.Shown()[0].icon, c.icon);
    EXPECT_EQ(Unread(), c.change ? "1" : "0");
    // After a refusal or an empty download, skola's precteno stays empty and nothing is written
    // locally: no day, no log row, no protocol.
    EXPECT_EQ(Scalar("SELECT precteno FROM skola" + Own()), "");
    EXPECT_EQ(school_->GetDay(1, Day(10, 14)).jidlo, "");
    EXPECT_TRUE(Changes().empty());
    EXPECT_FALSE(fs::exists(dir_ / "izmeny.txt"));
    fs::remove(dir_ / "_kdy.slo");
  }
}

// A diner or a month row that is not there: the message, and the download goes on; every row read is
// marked as received.
TEST_F(WebDownloadTest, RowsThatCannotBeAppliedAreToldAndSkipped) {
  school_->AddDiner(1, "A", "00000001", "1", {11});
  AddChange(9, Day(10, 14), "1", "0");            // no such diner: nothing written
  AddChange(1, Day(11, 4), "1", "0");             // no November row: the change log row stays
  AddChange(1, Day(9, 3, 2014), "1", "0");        // next school year: not into September 2013
  AddChange(1, Day(10, 14), "1", "0");

  ASSERT_EQ(Download(), WebDownloadOutcome::Done);

  // The messages follow the order of the rows read (diner 9, November, September 2014), and the
  // closing message comes last.
  EXPECT_EQ(messages_.Texts(), (std::vector<std::string>{Cp("nenašel strávníka, ID 9"), Cp("nenašel měsíc 11 , id 1"),
                                                         Cp("nenašel měsíc 9 , id 1"), Cp("Změny zapsány.")}));
  EXPECT_EQ(messages_.Shown()[0].icon, MessageIcon::Stop);
  // The change dated 3.9.2014 must not land in the row of September 2013, although the month
  // numbers match.
  EXPECT_EQ(school_->GetDay(1, Day(9, 3)).jidlo, "");
  EXPECT_EQ(school_->GetDay(1, Day(10, 14)).den, "i");
  std::vector<std::string> logged;
  for (const Change& c : Changes()) logged.push_back(std::get<1>(c));
  // A row that has no month row is still logged. A row for an unknown diner is not.
  EXPECT_EQ(logged, (std::vector<std::string>{"04.11.2013", "03.09.2014", "14.10.2013"}));
  // Rows that were reported and skipped are marked read too, so they are not offered again.
  EXPECT_EQ(Unread(), "0");
}

// izmeny.txt: cancellations and new orders per day, meal kind and group, and the summary of the order codes.
TEST_F(WebDownloadTest, WritesTheProtocolOfTheChanges) {
  for (int id = 1; id <= 12; ++id) school_->AddDiner(id, "D", "");
  for (int id : {1, 2, 3}) AddChange(id, Day(10, 14), "1", "0");
  AddChange(4, Day(10, 14), "2", "0");  // a cancellation of another alternative, same group
  for (int id : {5, 6, 7, 8, 9}) AddChange(id, Day(10, 14), "0", "2");
  AddChange(10, Day(10, 14), "2", "0", "1", "2");  // group 2: one cancelled, one ordered: no summary line
  AddChange(11, Day(10, 14), "0", "2", "1", "2");
  AddChange(12, Day(10, 15), "1", "3");  // from one alternative to another: only in the summary

  ASSERT_EQ(Download(), WebDownloadOutcome::Done);

  // Worked summary, with columns A–D as codes 1–4 and net counts. On 14.10. in group 1, three
  // cancellations of code 1 give A = -3. Five orders of code 2, minus one cancellation of code 2,
  // give B = 5 - 1 = 4. In group 2, one cancellation and one order of code 2 cancel out, so no
  // line is written. On 15.10., the change 1→3 gives A = -1 and C = +1.
  const std::vector<std::string> expected = {
      Cp("odhlášky na den po skupinách"),
      "----------------------------",
      Cp("   datum               jídlo    skupina    počet"),
      std::string(48, '-'),
      "",
      Cp("14.10.2013 pondělí       1         1         4    "),
      Cp("14.10.2013 pondělí       1         2         1    "),
      "",
      "",
      Cp("přihlášení na den po skupinách"),
      std::string(30, '-'),
      Cp("   datum               jídlo    skupina    počet"),
      std::string(48, '-'),
      "",
      Cp("14.10.2013 pondělí       1         1         5    "),
      Cp("14.10.2013 pondělí       1         2         1    "),
      "",
      "",
      "sumarizace na den ",
      std::string(30, '-'),
      Cp("   datum               jídlo    skupina     A    B    C    D"),
      std::string(60, '-'),
      "",
      Cp("14.10.2013 pondělí       1         1       -3    4    0    0"),
      Cp("15.10.2013 úterý         1         1       -1    0    1    0"),
      "",
      "",
      "10.10.2013 9:00:00",
  };
  EXPECT_EQ(LoadTextLines(dir_ / "izmeny.txt"), expected);
  const auto script = LoadTextLines(dir_ / "a.txt");
  ASSERT_TRUE(script);
  // The second line of the generated script drops the school's scratch table tmp<key> before it is
  // rebuilt.
  EXPECT_EQ(script->at(1), "DROP table IF EXISTS tmp" + keyText_ + ";");
  // The scratch table's kolik counts add up to the twelve changes added above.
  EXPECT_EQ(Scalar("SELECT SUM(kolik) FROM tmp" + keyText_), "12");
}

}  // namespace
}  // namespace jidelna
