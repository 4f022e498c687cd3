// The script runner and its error handler against the private MariaDB server.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "app/web/web_error_log.h"
#include "app/web/web_script.h"
#include "app/web/web_sql_values.h"
#include "platform/codec.h"
#include "platform/qt/scripted_messages.h"
#include "tests/app/web/web_test_server.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;

// Binary mode keeps the \r\n line ends, which the expected log texts spell out.
std::string ReadFile(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

class WebScriptTest : public testing_web::WebServerTest {
 protected:
  void SetUp() override {
    WebServerTest::SetUp();
    dir_ = fs::temp_directory_path() / ("jidelna-webscript-" + keyText_);
    fs::remove_all(dir_);
    fs::create_directories(dir_);
    connection_.SetSettings(settings_);
    // when_ is read each time the handler runs, so changing it between runs (as at 731) stamps the
    // next log block with the new time.
    script_.SetOnError([this](const WebScriptFailure& failure) {
      HandleWebScriptError(connection_, LogFile(), when_, failure);
    });
  }
  void TearDown() override {
    fs::remove_all(dir_);
    WebServerTest::TearDown();
  }

  fs::path LogFile() const { return dir_ / kWebErrorLogName; }

  // Runs the script and returns the index of the statement it stopped at, -1 when it ran through.
  int Run() {
    try {
      script_.Execute();
      return -1;
    } catch (const WebScriptError& e) {
      // The index counts statements, not Add calls. Lines are joined up to each ';', and one line
      // can hold several statements.
      return e.Index();
    }
  }

  std::string DinerIds() {
    std::string ids;
    for (const auto& row : admin_.Query("SELECT ID FROM zaci WHERE ICO='" + keyText_ + "' ORDER BY ID").rows) {
      ids += *row[0] + " ";
    }
    return ids;
  }

  fs::path dir_;
  TDateTime when_ = EncodeDateTime(2013, 9, 5, 7, 5, 9);
  WebConnection connection_;
  WebScript script_{connection_};
  ScriptedMessages messages_;
};

TEST_F(WebScriptTest, AFailingStatementStopsTheScriptLogsClosesAndTellsTheUser) {
  const std::string key = "'" + keyText_ + "'";
  script_.Add("UPDATE skola SET ZAPSANO = NOW() WHERE ICO=" + key + ";");
  script_.Add("INSERT into zaci SET ICO=" + key + ", ID=1, JMENO='A';");
  script_.Add("INSERT into nosuchtable SET ICO=" + key + ";");
  script_.Add("INSERT into zaci SET ICO=" + key + ", ID=2, JMENO='B';");

  // The third statement fails, so the index is 2. The first two statements are already in effect
  // without a transaction, and the fourth never runs, so only diner 1 exists.
  EXPECT_EQ(Run(), 2);
  EXPECT_EQ(DinerIds(), "1 ");
  EXPECT_FALSE(connection_.Connected());
  // One log block: 37 dashes, "DL" with the time, "radek" with the statement index, "chyba" with
  // the server's message, "--", and then the whole script text, all with \r\n line ends.
  EXPECT_EQ(ReadFile(LogFile()), std::string(37, '-') +
                                     "\r\nDL 5.9.2013 7:05:09\r\nradek 2\r\n"
                                     "chyba Table 'jidelna.nosuchtable' doesn't exist\r\n--\r\n" +
                                     script_.Text() + "\r\n");
  ASSERT_EQ(messages_.Shown().size(), 1u);
  EXPECT_EQ(messages_.Shown()[0], (Message{"Jidelna", Utf8ToCp1250("Nastala chyba SQL. Opakujte přenos."),
                                           MessageIcon::Warning, {"OK"}}));

  // The next script opens the connection again by itself.
  script_.Clear();
  // After the failure closed the connection, Execute has to open it again without being asked.
  script_.Add("INSERT into zaci SET ICO=" + key + ", ID=3, JMENO='C';");
  EXPECT_EQ(Run(), -1);
  EXPECT_EQ(DinerIds(), "1 3 ");
}

// Closing the connection ends an open transaction without its commit: what the script's transaction did
// before the failure is undone by the server, not half kept.
TEST_F(WebScriptTest, AFailureInsideATransactionKeepsNothingOfIt) {
  const std::string key = "'" + keyText_ + "'";
  script_.Add("BEGIN;");
  script_.Add("INSERT into zaci SET ICO=" + key + ", ID=1, JMENO='A';");
  script_.Add("INSERT into nosuchtable SET ICO=" + key + ";");
  script_.Add("commit;");
  // Statement 2 fails inside BEGIN, and the closed connection undoes the insert made before it.
  EXPECT_EQ(Run(), 2);
  EXPECT_EQ(DinerIds(), "");
}

TEST_F(WebScriptTest, TwoFailuresGiveTwoBlocksTheOlderFirst) {
  script_.Add("select nonsense from;");
  EXPECT_EQ(Run(), 0);
  when_ = EncodeDateTime(2013, 9, 5, 8, 0, 0);
  script_.Clear();
  script_.Add("select 1;");
  script_.Add("select 2; select * from nosuchtable;");
  // Statements counted: "select 1" is 0, "select 2" is 1 and the bad select is 2, although only
  // two lines were added.
  EXPECT_EQ(Run(), 2);

  const std::string log = ReadFile(LogFile());
  size_t first = log.find("DL 5.9.2013 7:05:09\r\nradek 0\r\nchyba You have an error in your SQL syntax");
  size_t second = log.find("DL 5.9.2013 8:00:00\r\nradek 2\r\nchyba Table 'jidelna.nosuchtable'");
  ASSERT_NE(first, std::string::npos) << log;
  ASSERT_NE(second, std::string::npos) << log;
  EXPECT_LT(first, second);
  // The first block of a new log starts at offset 0 with its dash line.
  EXPECT_EQ(log.find(std::string(37, '-')), 0u);
  // Each block ends with its script and the line break, right before the next block's dash line.
  EXPECT_NE(log.find("\r\nselect nonsense from;\r\n" + std::string(37, '-') + "\r\n"), std::string::npos) << log;
  // Each failure shows its own message.
  EXPECT_EQ(messages_.Shown().size(), 2u);
}

TEST_F(WebScriptTest, TheLogNeverHoldsAPassword) {
  WebConnection plain(settings_);
  SqlValues q(plain);
  script_.Add("INSERT into zaci ");
  script_.Add("SET ICO=" + q.Key(*key_));
  script_.Add(" ,ID=5 ,JMENO=" + q.Text("Kos") + " ,HESLO=" + q.Text("tajne'99") + ";");
  // The server's message quotes the statement near the error, password included.
  script_.Add("UPDATE zaci SET ,HESLO=" + q.Text("tajne77") + " WHERE ID=5;");
  script_.Add("commit;");

  // The three Add calls up to the first ';' form statement 0, so the UPDATE is statement 1.
  EXPECT_EQ(Run(), 1);
  const std::string log = ReadFile(LogFile());
  EXPECT_EQ(log.find("tajne"), std::string::npos) << log;
  EXPECT_NE(log.find(" ,HESLO='***';"), std::string::npos) << log;
  EXPECT_NE(log.find("chyba You have an error in your SQL syntax"), std::string::npos) << log;
  // "***" must occur at least twice: once for the INSERT in the script text and once for the value
  // quoted in the server's message.
  EXPECT_NE(log.find("***"), log.rfind("***")) << log;
  // The password itself reached the server unchanged.
  EXPECT_EQ(Scalar("SELECT HESLO FROM zaci WHERE ICO='" + keyText_ + "' AND ID=5"), "tajne'99");
}

// The server rejects a password it cannot store and quotes the value, in a form of its own, in its message.
TEST_F(WebScriptTest, AServerMessageQuotingARejectedPasswordIsMasked) {
  WebConnection plain(settings_);
  SqlValues q(plain);
  // 0x81 is no character of cp1250, the connection's character set.
  script_.Add("INSERT into zaci SET ICO=" + q.Key(*key_) + " ,ID=6 ,JMENO=" + q.Text("Kos") +
              " ,HESLO=" + q.Text("\x81tajne99") + ";");
  // The single statement fails at index 0 when the server rejects the value.
  EXPECT_EQ(Run(), 0);
  const std::string log = ReadFile(LogFile());
  EXPECT_EQ(log.find("tajn"), std::string::npos) << log;
  EXPECT_NE(log.find("chyba Incorrect string value: '***' for column "), std::string::npos) << log;
}

TEST_F(WebScriptTest, ALogWithoutALastLineBreakGetsTheBlockOnANewLine) {
  // The existing log ends without a line break.
  std::ofstream(LogFile(), std::ios::binary) << "older text";
  script_.Add("select * from nosuchtable");
  EXPECT_EQ(Run(), 0);
  // The handler adds \r\n before the new dash line, so "older text" keeps a line of its own.
  EXPECT_EQ(ReadFile(LogFile()).rfind("older text\r\n" + std::string(37, '-') + "\r\nDL ", 0), 0u);
}

// The statements the exchange sends (table locks, the download's scratch table, session variables) run
// with the rights the program's user has on the server.
TEST_F(WebScriptTest, TheExchangesStatementsRunWithTheProgramsRights) {
  const std::string key = "'" + keyText_ + "'";
  // ScratchTable yields the name of the school's scratch table, the same tmp<key> that the
  // download's script drops.
  const std::string tmp = key_->ScratchTable();
  admin_.Execute("INSERT INTO zmeny (ICO,id,datum,JIDLO,skupina,OBJ_P,OBJ_N) VALUES (" + key +
                 ",1,'2013-09-04','1','1','1','0'),(" + key + ",2,'2013-09-04','1','1','1','0')");
  script_.Add("START TRANSACTION;");
  script_.Add("LOCK TABLE skola WRITE,jidelnicek WRITE,zaci WRITE,objed WRITE,prehled WRITE,uhrady WRITE;");
  script_.Add("delete from objed WHERE ICO=" + key + ";");
  script_.Add("UPDATE skola SET");
  script_.Add(" ZAPSANO = NOW()");
  script_.Add(" where ICO = " + key);
  script_.Add(";");
  script_.Add("UNLOCK TABLES;");
  script_.Add("commit;");
  script_.Add("START TRANSACTION;");
  script_.Add("DROP table IF EXISTS " + tmp + ";");
  script_.Add("CREATE table " + tmp);
  script_.Add("select *,count(*) as kolik from zmeny WHERE precteno is null and ICO=" + key);
  script_.Add(" and OBJ_N=\"0\" group by datum,jidlo,skupina order by datum,jidlo,skupina;");
  script_.Add("commit;");
  script_.Add("SET @ted=NOW();");
  script_.Add("UPDATE zmeny SET precteno=@ted WHERE ICO=" + key + ";");
  EXPECT_EQ(Run(), -1);
  // Both seeded rows have OBJ_N "0" and the same datum, jidlo and skupina, so they fall into one
  // group with kolik 2.
  EXPECT_EQ(Scalar("SELECT kolik FROM " + tmp), "2");
  EXPECT_NE(Scalar("SELECT ZAPSANO FROM skola WHERE ICO=" + key), "");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM zmeny WHERE precteno IS NULL AND ICO=" + key), "0");
  // No log file is created when every statement succeeds.
  EXPECT_FALSE(fs::exists(LogFile()));
}

TEST_F(WebScriptTest, AScriptFileRunsLikeItsLines) {
  const std::string key = "'" + keyText_ + "'";
  std::ofstream(dir_ / "a.txt", std::ios::binary)
      << "START TRANSACTION;\r\nINSERT into zaci SET ICO=" << key << ",\r\n ID=7, JMENO='a;b';\r\ncommit;\r\n";
  script_.LoadFromFile(dir_ / "a.txt");
  // Each line of the file becomes one script line, so the file's four lines give four entries.
  EXPECT_EQ(script_.Lines().size(), 4u);
  EXPECT_EQ(Run(), -1);
  // The ';' inside the quoted 'a;b' does not end the statement, and the INSERT split over two
  // lines runs as one statement.
  EXPECT_EQ(Scalar("SELECT JMENO FROM zaci WHERE ICO=" + key + " AND ID=7"), "a;b");
  EXPECT_FALSE(fs::exists(LogFile()));
}

}  // namespace
}  // namespace jidelna
