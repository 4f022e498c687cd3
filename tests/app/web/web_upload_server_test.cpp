// The web upload against the private MariaDB server: a small school's rows checked on the server, the
// order codes it normalises, the refusals, a failing statement and a second upload.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "app/text/datum_sql.h"
#include "app/web/web_error_log.h"
#include "app/web/web_query.h"
#include "app/web/web_script.h"
#include "app/web/web_upload.h"
#include "app/settings/tables.h"
#include "dbf/dataset/dataset_dbf.h"
#include "platform/clock.h"
#include "platform/codec.h"
#include "platform/progress.h"
#include "platform/qt/scripted_messages.h"
#include "tests/app/terminal/fixtures/terminal_school.h"
#include "tests/app/web/web_test_server.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;

// Converts UTF-8 literals to CP1250, the encoding of the DBF data and of the messages compared
// below.
std::string Cp(const char* utf8) { return Utf8ToCp1250(utf8); }

std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Opens one of the school's DBF tables for the lifetime of the object. operator-> forwards to the
// table.
struct OpenTable {
  OpenTable(TDsDatabase& database, CanteenTable table) {
    t.SetDatabase(&database);
    t.SetTableName(TableFileName(table));
    t.Open();
  }
  TDsDbfTable* operator->() { return &t; }
  TDsDbfTable t;
};

// School year 2013/2014, today Thursday 10 October 2013; 17 October is a holiday.
class WebUploadTest : public testing_web::WebServerTest {
 protected:
  void SetUp() override {
    WebServerTest::SetUp();
    dir_ = fs::temp_directory_path() / ("jidelna-webupload-" + keyText_);
    fs::remove_all(dir_);
    // The terminal school for year 2013 is built in a data subdirectory. JIDELNIC.DBF is created
    // next so AddMenu can append to it.
    school_.emplace(dir_ / "data", 2013);
    CreateCanteenTable(school_->database, CanteenTable::Jidelnic);
    connection_.SetSettings(settings_);
    // A failing script statement goes to HandleWebScriptError. It writes its block to the log in
    // dir_ with the fixture's clock time and shows the SQL error message.
    script_.SetOnError([this](const WebScriptFailure& failure) {
      HandleWebScriptError(connection_, dir_ / kWebErrorLogName, Now(), failure);
    });
    // The upload uses this test's own key, so it only touches rows of that key.
    settings_upload_.schoolKeyText = keyText_;
    settings_upload_.skolniRokOd = 2013;
    school_->AddHoliday(17, 10);
  }
  void TearDown() override {
    // The school is destroyed before the directory holding its tables is removed.
    school_.reset();
    fs::remove_all(dir_);
    WebServerTest::TearDown();
  }

  // The outcome, or nullopt when a statement failed.
  std::optional<WebUploadOutcome> Upload() {
    // The callback counts how often the sending display was shown. A run that sends adds one to
    // sendingShown_.
    WebUpload upload(school_->database, connection_, script_, query_,
                     {diners_, days_, [this](bool shown) { sendingShown_ += shown ? 1 : 0; }});
    try {
      // _kdy.slo is the marker file the refusal test creates. The counts are taken only when Run
      // returns.
      WebUploadOutcome outcome = upload.Run(settings_upload_, {dir_ / "_kdy.slo", dir_});
      counts_ = {upload.Diners(), upload.OrderRows(), upload.OverviewRows(), upload.PaymentRows()};
      return outcome;
    } catch (const WebScriptError&) {
      return std::nullopt;
    }
  }

  // paid with value 0 leaves DAT_UHRADY as it is, since only the amounts are set then.
  void SetPayment(int id, int month, const std::string& castka, const std::string& uhrazeno, TDateTime paid) {
    OpenTable j(school_->database, CanteenTable::Jidlo);
    // ASSERT_TRUE returns from this helper when the diner's month row is missing. The test then
    // fails without editing anything.
    ASSERT_TRUE(j->Locate(keys::kMonthOrder, {Variant(int64_t{id}), Variant(int64_t{month}), Variant("1")}));
    j->Edit();
    j->FieldByName("CASTKA").SetAsString(castka);
    j->FieldByName("UHRAZENO").SetAsString(uhrazeno);
    if (paid.value != 0) j->FieldByName("DAT_UHRADY").SetAsDateTime(paid);
    j->Post();
  }

  // A menu row in JIDELNIC.DBF; withServerRow: the web side has created the school's row for it.
  void AddMenu(TDateTime day, const std::string& kind, const std::string& a, const std::string& b = "",
               bool withServerRow = true) {
    // The table stays open only for this block, so it is closed before the server insert and the
    // upload.
    OpenTable m(school_->database, CanteenTable::Jidelnic);
    m->Append();
    m->FieldByName("DATUM").SetAsDateTime(day);
    m->FieldByName("JIDLO").SetAsString(kind);
    m->FieldByName("TEXT_A").SetAsString(a);
    m->FieldByName("TEXT_B").SetAsString(b);
    m->Post();
    if (withServerRow) {
      // The server row is created with ICO, JIDLO and DATUM only. The upload must fill its texts.
      admin_.Execute("INSERT INTO jidelnicek (ICO, JIDLO, DATUM) VALUES ('" + keyText_ + "', '" + kind + "', '" +
                     DatumSql(day) + "')");
    }
  }

  void DeleteDiner(int id) {
    OpenTable za(school_->database, CanteenTable::Zaci);
    ASSERT_TRUE(za->Locate(keys::kDiner, Variant(int64_t{id})));
    za->Delete();
  }

  // Rows of a query, columns joined by "|", a null as "NULL".
  std::vector<std::string> Rows(const std::string& sql) {
    // A null column shows as NULL. Columns after the first are preceded by "|", e.g.
    // 1|9|2013|420.50.
    std::vector<std::string> out;
    for (const auto& row : admin_.Query(sql).rows) {
      std::string line;
      for (size_t c = 0; c < row.size(); ++c) line += (c ? "|" : "") + row[c].value_or("NULL");
      out.push_back(line);
    }
    return out;
  }
  // Restricts a query to this test's key. Callers add further conditions after it with " AND …".
  std::string Own() const { return " WHERE ICO='" + keyText_ + "'"; }
  std::string Count(const char* table) { return Scalar(std::string("SELECT COUNT(*) FROM ") + table + Own()); }

  fs::path dir_;
  FixedClock clock_{EncodeDateTime(2013, 10, 10, 9, 0, 0)};
  ScriptedMessages messages_;
  std::optional<test::TerminalSchool> school_;
  WebConnection connection_;
  WebScript script_{connection_};
  WebQuery query_{connection_};
  RecordedProgress diners_, days_;
  int sendingShown_ = 0;
  WebUploadSettings settings_upload_;
  std::vector<int> counts_;
};

// The year defaults to 2013, the school year's first calendar year.
TDateTime Day(int month, int day, int year = 2013) { return EncodeDate(year, month, day); }

TEST_F(WebUploadTest, SendsTheSchoolRowByRowAndNormalisesTheOrderCodes) {
  school_->AddDiner(1, Cp("Novák Petr"), "00000001");
  school_->AddDiner(2, Cp("Svobodová Eva"), "00000002");
  school_->AddDiner(3, Cp("Dvořák Jan"), "00000003");
  school_->SetNotRegistered(2, 10);
  school_->SetDay(1, Day(10, 14), "X", "2");  // cancelled in the office: sent and stored as "0"
  school_->SetDay(1, Day(10, 15), " ", "0");  // served with "0": becomes "1"
  school_->SetDay(1, Day(10, 17), " ", "3");  // the holiday keeps its code
  school_->SetDay(1, Day(10, 18), " ", "2");
  school_->SetDay(1, Day(9, 20), "X", "1");
  school_->SetDay(1, Day(9, 23), " ", "2");
  SetPayment(1, 9, "420.50", "420", Day(9, 20));
  // A payment date 1001 days before today reaches the server as NULL, unlike the one of 20
  // September.
  SetPayment(3, 9, "100", "100", IncDay(Day(10, 10), -1001));
  SetPayment(1, 10, "400", "0", TDateTime());  // this month: not sent yet
  AddMenu(Day(10, 14), "1", Cp("Guláš, knedlík"), "Rizoto");
  AddMenu(Day(10, 7), "1", Cp("Svíčková"));
  AddMenu(Day(9, 3), "1", Cp("Jiná škola?"), "", false);  // only the other school has that server row
  const std::string otherSchool = OtherSchoolRowCounts();
  const std::string otherTexts =
      "SELECT TEXT_A FROM objed WHERE ICO='87654321' UNION ALL SELECT TEXT_A FROM prehled WHERE ICO='87654321'";
  const std::vector<std::string> otherTextsBefore = Rows(otherTexts);

  ASSERT_EQ(Upload(), WebUploadOutcome::Done);

  // 3 diners. Order rows: 42 = 3 × 14 days, from 11 to 24 October. Overview rows: 84 = 3 × 28
  // days, from 13 September to today. Payments: 3, one September row per diner.
  EXPECT_EQ(counts_, (std::vector<int>{3, 42, 84, 3}));
  ASSERT_EQ(messages_.Shown().size(), 1u);
  EXPECT_EQ(messages_.Shown()[0].text, Cp("Přenos (odeslání) bez chyby. Odesláno 3"));
  EXPECT_EQ(messages_.Shown()[0].icon, MessageIcon::Information);
  EXPECT_EQ(messages_.Shown()[0].caption, "Jidelna");
  EXPECT_EQ(Count("objed"), "42");
  EXPECT_EQ(Count("prehled"), "84");
  EXPECT_NE(Scalar("SELECT ZAPSANO FROM skola" + Own()), "");
  EXPECT_EQ(OtherSchoolRowCounts(), otherSchool);
  EXPECT_EQ(Scalar("SELECT TEXT_A FROM jidelnicek WHERE ICO='87654321'"), Cp("Guláš, knedlík"));
  // Its orders keep the texts its own upload gave them, though its menu holds others.
  EXPECT_EQ(Rows(otherTexts), otherTextsBefore);

  // DATUM_UZ and DATUM_UZ2 are the two serving days before the day, skipping weekends and the
  // 17th. Monday the 21st gets 18 and 16. A weekend day repeats the values of the serving day
  // before it, so the 12th gets 10 and 9 like the 11th. Only the 14th has a menu, so only it
  // carries a text.
  const std::vector<std::string> expectedOrders = {
      Cp("2013-10-11|11.10.2013 pátek||1|2013-10-10|2013-10-09|"),
      Cp("2013-10-12|12.10.2013 sobota|N||2013-10-10|2013-10-09|"),
      Cp("2013-10-13|13.10.2013 neděle|N||2013-10-10|2013-10-09|"),
      Cp("2013-10-14|14.10.2013 pondělí||0|2013-10-11|2013-10-10|Guláš, knedlík"),
      Cp("2013-10-15|15.10.2013 úterý||1|2013-10-14|2013-10-11|"),
      Cp("2013-10-16|16.10.2013 středa||1|2013-10-15|2013-10-14|"),
      Cp("2013-10-17|17.10.2013 čtvrtek|S||2013-10-15|2013-10-14|"),
      Cp("2013-10-18|18.10.2013 pátek||2|2013-10-16|2013-10-15|"),
      Cp("2013-10-19|19.10.2013 sobota|N||2013-10-16|2013-10-15|"),
      Cp("2013-10-20|20.10.2013 neděle|N||2013-10-16|2013-10-15|"),
      Cp("2013-10-21|21.10.2013 pondělí||1|2013-10-18|2013-10-16|"),
      Cp("2013-10-22|22.10.2013 úterý||1|2013-10-21|2013-10-18|"),
      Cp("2013-10-23|23.10.2013 středa||1|2013-10-22|2013-10-21|"),
      Cp("2013-10-24|24.10.2013 čtvrtek||1|2013-10-23|2013-10-22|"),
  };
  EXPECT_EQ(Rows("SELECT DATUM,DENTX,JINE,OBJ,DATUM_UZ,DATUM_UZ2,TEXT_A FROM objed" + Own() +
                 " AND ID=1 AND JIDLO='1' ORDER BY DATUM"),
            expectedOrders);
  // Not registered in October: every day "Z", even the weekends.
  EXPECT_EQ(Rows("SELECT DISTINCT JINE,OBJ FROM objed" + Own() + " AND ID=2"), (std::vector<std::string>{"Z|"}));

  // What was sent is what JIDLO.DBF now holds; the holiday and the weekend stay untouched.
  const std::pair<int, const char*> stored[] = {{11, "1"}, {12, ""}, {14, "0"}, {15, "1"}, {17, "3"}, {18, "2"}};
  // The 12th is a Saturday, so its code stays empty. Diner 2 is not registered in October, so its
  // 14th stays empty too.
  for (const auto& [day, code] : stored) EXPECT_EQ(school_->GetDay(1, Day(10, day)).jidlo, code) << day;
  EXPECT_EQ(school_->GetDay(2, Day(10, 14)).jidlo, "");

  // STAV gives the code of a past day. The 20th was cancelled with X, so it reads 0. The 28th, a
  // Saturday, is N with no STAV. The 7th carries its menu text.
  EXPECT_EQ(Rows("SELECT DATUM,JINE,STAV,TEXT_A FROM prehled" + Own() +
                 " AND ID=1 AND DATUM IN ('2013-10-10','2013-10-07','2013-09-28','2013-09-23','2013-09-20',"
                 "'2013-09-13') ORDER BY DATUM"),
            (std::vector<std::string>{"2013-09-13||1|", "2013-09-20||0|", "2013-09-23||2|", "2013-09-28|N||",
                                      Cp("2013-10-07||1|Svíčková"), "2013-10-10||1|"}));
  EXPECT_EQ(Rows("SELECT DISTINCT JINE FROM prehled" + Own() + " AND ID=2 AND DATUM >= '2013-10-01'"),
            (std::vector<std::string>{"Z"}));

  // Only September is sent, because the October row belongs to the current month. Amounts come
  // back with two decimals, and a diner without a payment row value gets 0.00 and NULL.
  EXPECT_EQ(Rows("SELECT ID,MESIC,ROK,CASTKA,UHRAZENO,DAT_UHRADY FROM uhrady" + Own() + " ORDER BY ID"),
            (std::vector<std::string>{"1|9|2013|420.50|420.00|2013-09-20", "2|9|2013|0.00|0.00|NULL",
                                      "3|9|2013|100.00|100.00|NULL"}));

  // Traces of the run; a.txt is the script that ran.
  const std::string script = ReadFile(dir_ / "a.txt");
  // The payments' numbers travel as quoted text, as their fields give it; blank ones as '0'.
  const std::string key = "('" + keyText_ + "',";
  // The amounts are quoted as the DBF fields give them, 420.5 rather than 420.50. The date has no
  // leading zeros.
  EXPECT_NE(script.find(key + "1,'9','2013','420.5','420','2013-9-20')"), std::string::npos);
  EXPECT_NE(script.find(key + "2,'9','2013','0','0', null)"), std::string::npos);
  // rfind with position 0 only matches at the start, so this checks that the script begins by
  // switching off autocommit and locking.
  EXPECT_EQ(script.rfind("SET autocommit=0;\r\nLOCK TABLES skola WRITE,", 0), 0u);
  EXPECT_NE(script.find("COMMIT;\r\nUNLOCK TABLES;\r\nSET autocommit=1;\r\n"), std::string::npos);
  EXPECT_EQ(ReadFile(dir_ / "ao.txt").rfind("INSERT into objed (ICO,ID,JIDLO,DATUM,DENTX,JINE,OBJ) VALUES \r\n(", 0),
            0u);
  EXPECT_EQ(ReadFile(dir_ / "ap.txt").rfind("INSERT into prehled", 0), 0u);
  EXPECT_EQ(ReadFile(dir_ / "au.txt")
                .find("UPDATE objed SET DATUM_UZ='2013-10-10' where DATUM='2013-10-11' and ICO = '" + keyText_ + "';"),
            0u);
  // The diners' progress maximum equals the number of diners.
  EXPECT_EQ(diners_.Maximum(), 3);
  EXPECT_EQ(sendingShown_, 1);
}

TEST_F(WebUploadTest, TextsArriveUnchanged) {
  // Each text has something that SQL text could break: single and double quotes, backslashes, a
  // backslash before a quote, semicolons, and CP1250 letters. One text is a bare doubled quote,
  // another a lone backslash.
  const std::string texts[] = {
      Cp("Guláš 'domácí'"),
      Cp("C:\\polévka\\ a \\' konec"),
      Cp("čaj; \"sladký\";"),
      Cp("Řízek, brambory, ŽŮÁÉ"),
      "''",
      "\\",
  };
  school_->AddDiner(1, "A", "00000001");
  // Text i goes on 11 + i October, both as TEXT_A and TEXT_B, so each day's row is checked
  // separately.
  for (size_t i = 0; i < std::size(texts); ++i) AddMenu(Day(10, 11 + static_cast<int>(i)), "1", texts[i], texts[i]);

  ASSERT_EQ(Upload(), WebUploadOutcome::Done);
  for (size_t i = 0; i < std::size(texts); ++i) {
    const std::string date = DatumSql(Day(10, 11 + static_cast<int>(i)));
    SCOPED_TRACE(i);
    EXPECT_EQ(Rows("SELECT TEXT_A,TEXT_B FROM jidelnicek" + Own() + " AND DATUM='" + date + "'"),
              (std::vector<std::string>{texts[i] + "|" + texts[i]}));
    EXPECT_EQ(Scalar("SELECT TEXT_A FROM objed" + Own() + " AND ID=1 AND DATUM='" + date + "'"), texts[i]);
  }
}

TEST_F(WebUploadTest, TwoMealKindsGiveEveryDinerBothKinds) {
  settings_upload_.pocetJidel = 2;
  // Two diners and two meal kinds. The orders give 2 × 2 × 14 = 56 rows, the overview 2 × 2 × 28 =
  // 112.
  school_->AddDiner(1, "A", "00000001", "1", {}, true);
  school_->AddDiner(2, "B", "00000002", "1", {}, true);
  // The cancellation is on kind 2 only: kind 1 of the same day is still ordered (1) and kind 2
  // becomes 0.
  school_->SetDay(2, Day(10, 14), "X", "1", 2);

  ASSERT_EQ(Upload(), WebUploadOutcome::Done);
  EXPECT_EQ(counts_, (std::vector<int>{2, 56, 112, 2}));
  EXPECT_EQ(Rows("SELECT ID,JIDLO,COUNT(*) FROM objed" + Own() + " GROUP BY ID,JIDLO ORDER BY ID,JIDLO"),
            (std::vector<std::string>{"1|1|14", "1|2|14", "2|1|14", "2|2|14"}));
  EXPECT_EQ(Rows("SELECT ID,JIDLO,COUNT(*) FROM prehled" + Own() + " GROUP BY ID,JIDLO ORDER BY ID,JIDLO"),
            (std::vector<std::string>{"1|1|28", "1|2|28", "2|1|28", "2|2|28"}));
  EXPECT_EQ(Rows("SELECT JIDLO,OBJ FROM objed" + Own() + " AND ID=2 AND DATUM='2013-10-14' ORDER BY JIDLO"),
            (std::vector<std::string>{"1|1", "2|0"}));
  // The count is of diners, not rows.
  EXPECT_EQ(messages_.Texts().back(), Cp("Přenos (odeslání) bez chyby. Odesláno 2"));
}

TEST_F(WebUploadTest, RefusalsChangeNothing) {
  struct Case {
    const char* name;
    std::string key;
    bool marker;
    const char* poslzmena;
    std::string message;
  };
  // Each case must be refused with one Stop message and nothing changed. The cases are: a marker
  // file from the terminal, no key, a key with letters and a quote, and a poslzmena later than
  // precteno (08:00 against 07:00).
  const Case cases[] = {
      {"marker", keyText_, true, nullptr, Cp("Nebyl proveden příjem z terminalu")},
      {"no key", "", false, nullptr,
       Cp("Není zadáno IČO školy (číslo organizace v nastavení školy). Bez něj nelze data na internet odeslat.")},
      {"bad key", "12a'", false, nullptr, InvalidSchoolKeyMessage("12a'")},
      {"changes", keyText_, false, "2013-10-10 08:00:00", Cp("Na serveru jsou změny, proveďte příjem dat.")},
  };
  school_->AddDiner(1, "A", "00000001");
  school_->SetDay(1, Day(10, 15), " ", "0");
  admin_.Execute("UPDATE skola SET precteno='2013-10-10 07:00:00'" + Own());
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    messages_.Clear();
    settings_upload_.schoolKeyText = c.key;
    // The marker file is written only for its case and removed at the end of each pass, so later
    // cases don't see it.
    if (c.marker) std::ofstream(dir_ / "_kdy.slo") << "20131007\r\n07:00:00\r\n20131007\r\n";
    admin_.Execute(std::string("UPDATE skola SET poslzmena=") +
                   (c.poslzmena ? "'" + std::string(c.poslzmena) + "'" : "NULL") + Own());

    EXPECT_EQ(Upload(), WebUploadOutcome::Refused);
    ASSERT_EQ(messages_.Shown().size(), 1u);
    EXPECT_EQ(messages_.Shown()[0].text, c.message);
    EXPECT_EQ(messages_.Shown()[0].icon, MessageIcon::Stop);
    EXPECT_EQ(Count("objed"), "0");
    EXPECT_EQ(Scalar("SELECT ZAPSANO FROM skola" + Own()), "");
    EXPECT_FALSE(fs::exists(dir_ / "a.txt"));
    // Even normalising the codes waits for the checks. The 0 served on the 15th is not yet
    // rewritten to 1.
    EXPECT_EQ(school_->GetDay(1, Day(10, 15)).jidlo, "0");
    fs::remove(dir_ / "_kdy.slo");
  }
  // Changes already downloaded do not stop it.
  messages_.Clear();
  settings_upload_.schoolKeyText = keyText_;
  // 06:00 is earlier than the precteno of 07:00 set above, so the changes count as already
  // received.
  admin_.Execute("UPDATE skola SET poslzmena='2013-10-10 06:00:00'" + Own());
  EXPECT_EQ(Upload(), WebUploadOutcome::Done);
}

TEST_F(WebUploadTest, AMissingMonthRowSendsNothing) {
  school_->AddDiner(1, "A", "00000001");
  // Diner 2 is added without a row for month 10, so the run stops with MonthMissing. Its message
  // names the month and the id.
  school_->AddDiner(2, "B", "00000002", "1", {10});
  school_->SetDay(1, Day(10, 15), " ", "0");

  EXPECT_EQ(Upload(), WebUploadOutcome::MonthMissing);
  EXPECT_EQ(messages_.Texts(), (std::vector<std::string>{Cp("nenašel měsíc 10 , id 2")}));
  EXPECT_EQ(messages_.Shown()[0].icon, MessageIcon::Stop);
  EXPECT_EQ(Count("objed"), "0");
  EXPECT_EQ(Scalar("SELECT ZAPSANO FROM skola" + Own()), "");
  // The codes the run had normalised before it stay written.
  EXPECT_EQ(school_->GetDay(1, Day(10, 15)).jidlo, "1");
}

TEST_F(WebUploadTest, AFailingStatementLeavesTheServerAsItWas) {
  school_->AddDiner(1, "A", "00000001");
  school_->AddDiner(2, "B", "00000002");
  ASSERT_EQ(Upload(), WebUploadOutcome::Done);
  const std::string written = Scalar("SELECT ZAPSANO FROM skola" + Own());
  const std::vector<std::string> orders = Rows("SELECT ID,DATUM,OBJ FROM objed" + Own() + " ORDER BY ID,DATUM");

  // An amount the server's column cannot take fails the payments statement, after the deletes.
  SetPayment(2, 9, "123456789.00", "0", TDateTime());
  school_->SetDay(1, Day(10, 21), "X", "1");
  messages_.Clear();
  // The later clock makes the log block of this run distinguishable from any earlier one.
  clock_.Set(EncodeDateTime(2013, 10, 10, 11, 0, 0));
  EXPECT_EQ(Upload(), std::nullopt);

  EXPECT_EQ(messages_.Texts(), (std::vector<std::string>{Cp("Nastala chyba SQL. Opakujte přenos.")}));
  EXPECT_EQ(messages_.Shown()[0].icon, MessageIcon::Warning);
  EXPECT_FALSE(connection_.Connected());
  const std::string log = ReadFile(dir_ / kWebErrorLogName);
  EXPECT_NE(log.find("DL 10.10.2013 11:00:00\r\nradek "), std::string::npos);
  EXPECT_NE(log.find("'123456789'"), std::string::npos);
  // The login's password reaches no trace.
  for (const char* file : {kWebErrorLogName, "a.txt", "ao.txt", "au.txt", "ap.txt"})
    EXPECT_EQ(ReadFile(dir_ / file).find(settings_.password), std::string::npos) << file;
  // Two runs so far, each showing the sending display once.
  EXPECT_EQ(sendingShown_, 2);
  // Rolled back: the first upload's rows are all there, unchanged.
  EXPECT_EQ(Rows("SELECT ID,DATUM,OBJ FROM objed" + Own() + " ORDER BY ID,DATUM"), orders);
  // The counts of the first upload: 56 = 2 diners × 28 overview days, and 2 payment rows.
  EXPECT_EQ(Count("prehled"), "56");
  EXPECT_EQ(Count("uhrady"), "2");
  EXPECT_EQ(Scalar("SELECT ZAPSANO FROM skola" + Own()), written);
  // The tables are not left locked for others.
  EXPECT_EQ(Count("objed"), "28");

  // The next upload connects again by itself.
  SetPayment(2, 9, "10", "0", TDateTime());
  messages_.Clear();
  EXPECT_EQ(Upload(), WebUploadOutcome::Done);
  EXPECT_EQ(Scalar("SELECT OBJ FROM objed" + Own() + " AND ID=1 AND DATUM='2013-10-21'"), "0");
  EXPECT_EQ(Scalar("SELECT CASTKA FROM uhrady" + Own() + " AND ID=2"), "10.00");
}

TEST_F(WebUploadTest, ASecondUploadReplacesTheFirst) {
  school_->AddDiner(1, "A", "00000001");
  school_->AddDiner(2, "B", "00000002");
  school_->AddDiner(3, "C", "00000003");
  ASSERT_EQ(Upload(), WebUploadOutcome::Done);
  ASSERT_EQ(Count("objed"), "42");

  // Diner 3 is deleted from ZACI, so the second upload sends orders and overview for two diners
  // only (14 and 28 rows each).
  DeleteDiner(3);
  school_->SetDay(1, Day(10, 21), "X", "1");
  school_->SetDay(1, Day(10, 9), "X", "1");
  SetPayment(1, 9, "300", "300", Day(9, 30));
  ASSERT_EQ(Upload(), WebUploadOutcome::Done);

  EXPECT_EQ(Rows("SELECT ID,COUNT(*) FROM objed" + Own() + " GROUP BY ID ORDER BY ID"),
            (std::vector<std::string>{"1|14", "2|14"}));
  EXPECT_EQ(Rows("SELECT ID,COUNT(*) FROM prehled" + Own() + " GROUP BY ID ORDER BY ID"),
            (std::vector<std::string>{"1|28", "2|28"}));
  EXPECT_EQ(Scalar("SELECT OBJ FROM objed" + Own() + " AND ID=1 AND DATUM='2013-10-21'"), "0");
  // The cancelled 9th, a past day, now shows STAV 0 in the replaced overview.
  EXPECT_EQ(Scalar("SELECT STAV FROM prehled" + Own() + " AND ID=1 AND DATUM='2013-10-09'"), "0");
  // Payments come from the month rows, which the deleted diner keeps.
  EXPECT_EQ(Rows("SELECT ID,CASTKA,DAT_UHRADY FROM uhrady" + Own() + " ORDER BY ID"),
            (std::vector<std::string>{"1|300.00|2013-09-30", "2|0.00|NULL", "3|0.00|NULL"}));
  // Every order date of the second upload gets a DATUM_UZ, so no row keeps a null from any earlier
  // run.
  EXPECT_EQ(Scalar("SELECT COUNT(DISTINCT DATUM) FROM objed" + Own() + " AND DATUM_UZ IS NULL"), "0");
}

TEST_F(WebUploadTest, ServingDaysFollowTheWeekendSetting) {
  struct Case {
    TDateTime today;
    bool jidlaVikend;
    TDateTime day;
    // The four values are joined with "|" in the order JINE, OBJ, DATUM_UZ, DATUM_UZ2. A null
    // value is left out by CONCAT_WS.
    const char* row;  // JINE|OBJ|DATUM_UZ|DATUM_UZ2
  };
  const Case cases[] = {
      // Tomorrow is a Saturday: today and yesterday.
      {Day(10, 11), false, Day(10, 12), "N||2013-10-11|2013-10-10"},
      {Day(10, 11), false, Day(10, 14), "|1|2013-10-11|2013-10-10"},
      // With weekend meals a Saturday is an ordinary day.
      {Day(10, 11), true, Day(10, 12), "|1|2013-10-11|2013-10-10"},
      {Day(10, 11), true, Day(10, 14), "|1|2013-10-13|2013-10-12"},
  };
  school_->AddDiner(1, "A", "00000001");
  for (const Case& c : cases) {
    SCOPED_TRACE(DatumSql(c.day) + (c.jidlaVikend ? " weekend meals" : ""));
    // The clock and the weekend setting change per case. Each Upload replaces the rows of the
    // previous one, so each case reads only its own result.
    clock_.Set(c.today);
    settings_upload_.jidlaVikend = c.jidlaVikend;
    ASSERT_EQ(Upload(), WebUploadOutcome::Done);
    EXPECT_EQ(Scalar("SELECT CONCAT_WS('|',JINE,OBJ,DATUM_UZ,DATUM_UZ2) FROM objed" + Own() + " AND DATUM='" +
                     DatumSql(c.day) + "'"),
              c.row);
  }
}

TEST_F(WebUploadTest, DaysOfAnotherSchoolYearAreNotOrderable) {
  // 5 September 2013: the overview reaches back into August of the year before, whose rows are not here.
  clock_.Set(EncodeDateTime(2013, 9, 5, 9, 0, 0));
  school_->AddDiner(1, "A", "00000001");
  school_->SetDay(1, Day(8, 30, 2014), "X", "1");  // next August's row must not stand in for this August

  ASSERT_EQ(Upload(), WebUploadOutcome::Done);
  EXPECT_EQ(Rows("SELECT DISTINCT JINE,STAV FROM prehled" + Own() + " AND DATUM < '2013-09-01'"),
            (std::vector<std::string>{"Z|"}));
  // 2 September is a Monday of this year's data, ordered by default with 1.
  EXPECT_EQ(Scalar("SELECT STAV FROM prehled" + Own() + " AND DATUM='2013-09-02'"), "1");

  // The end of the year: the next September belongs to the next data directory.
  clock_.Set(EncodeDateTime(2014, 8, 25, 9, 0, 0));
  ASSERT_EQ(Upload(), WebUploadOutcome::Done);
  EXPECT_EQ(Rows("SELECT DISTINCT JINE,OBJ FROM objed" + Own() + " AND DATUM >= '2014-09-01'"),
            (std::vector<std::string>{"Z|"}));
  // September 2013's row in the data stays empty, so the September 2014 orders left no code in it.
  EXPECT_EQ(school_->GetDay(1, Day(9, 2)).jidlo, "");
}

TEST_F(WebUploadTest, AnUnreachableServerEndsItBeforeAnythingIsWritten) {
  school_->AddDiner(1, "A", "00000001");
  WebDbSettings closed = settings_;
  // Port 1 makes the connection fail before any script runs. The codes in JIDLO.DBF are not
  // normalised and no a.txt is written.
  closed.port = 1;
  connection_.SetSettings(closed);
  EXPECT_THROW(Upload(), WebConnectError);
  EXPECT_EQ(school_->GetDay(1, Day(10, 11)).jidlo, "");
  EXPECT_FALSE(fs::exists(dir_ / "a.txt"));
}

// 40 diners × 28 days = 1,120 overview rows and 40 × 14 = 560 order rows.
TEST_F(WebUploadTest, ManyRowsGoInSeveralStatements) {
  // 40 diners give 1,120 overview rows: more than one statement takes, so a second one follows.
  for (int id = 1; id <= 40; ++id) school_->AddDiner(id, "D" + std::to_string(id), "0000" + std::to_string(1000 + id));

  ASSERT_EQ(Upload(), WebUploadOutcome::Done);
  EXPECT_EQ(counts_, (std::vector<int>{40, 560, 1120, 40}));
  EXPECT_EQ(Count("prehled"), "1120");
  const std::string overview = ReadFile(dir_ / "ap.txt");
  size_t statements = 0;
  // Each search starts one character after the last hit, so every INSERT in ap.txt is counted
  // once.
  for (size_t at = overview.find("INSERT into prehled"); at != std::string::npos;
       at = overview.find("INSERT into prehled", at + 1))
    ++statements;
  EXPECT_EQ(statements, 2u);
  EXPECT_EQ(Scalar("SELECT COUNT(DISTINCT ID) FROM prehled" + Own()), "40");
}

// With no diners the upload still completes and reports 0 sent. All four counts are zero.
TEST_F(WebUploadTest, ASchoolWithoutDinersSendsNoRows) {
  ASSERT_EQ(Upload(), WebUploadOutcome::Done);
  EXPECT_EQ(counts_, (std::vector<int>{0, 0, 0, 0}));
  EXPECT_EQ(messages_.Texts(), (std::vector<std::string>{Cp("Přenos (odeslání) bez chyby. Odesláno 0")}));
}

}  // namespace
}  // namespace jidelna
