// The web connection, its queries and the SQL values against the private MariaDB server.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/web/web_query.h"
#include "app/web/web_script.h"
#include "app/web/web_sql_values.h"
#include "platform/codec.h"
#include "tests/app/web/web_test_server.h"

namespace jidelna {
namespace {

using testing_web::WebServerTest;

// A port on 127.0.0.1 where nothing listens.
unsigned ClosedPort() {
  // Binding to port 0 on loopback makes the system pick a free port. getsockname reads it back,
  // and once the socket is closed nothing listens there.
  int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

using WebConnectionTest = WebServerTest;

// The connection is opened lazily: constructing it and the query opens nothing until Open.
TEST_F(WebConnectionTest, OpensOnFirstUseInCp1250CompressedWithAutoCommit) {
  WebConnection connection(settings_);
  EXPECT_FALSE(connection.Connected());
  WebQuery query(connection);
  query.Add("SELECT @@character_set_client AS client, @@character_set_results AS results,");
  query.Add(" @@character_set_connection AS conn, @@autocommit AS autocommit");
  query.Open();
  EXPECT_TRUE(connection.Connected());
  // Field names match without regard to case: "CLIENT" finds the alias client.
  EXPECT_EQ(query.GetAsString("CLIENT"), "cp1250");
  EXPECT_EQ(query.GetAsString("results"), "cp1250");
  EXPECT_EQ(query.GetAsString("conn"), "cp1250");
  EXPECT_EQ(query.GetAsInteger("autocommit"), 1);

  query.Close();
  query.Clear();
  query.Add("SHOW SESSION STATUS LIKE 'Compression'");
  query.Open();
  // The session reports compression on.
  EXPECT_EQ(query.GetAsString("Value"), "ON");

  // Auto-commit: what one connection writes, another sees at once.
  connection.Execute("UPDATE skola SET stop_od='07:00' WHERE ICO='" + keyText_ + "'");
  EXPECT_EQ(Scalar("SELECT stop_od FROM skola WHERE ICO='" + keyText_ + "'"), "07:00");
}

// The parameter says whether the session turns on NO_BACKSLASH_ESCAPES.
class WebTextRoundTripTest : public WebServerTest, public testing::WithParamInterface<bool> {};

// With and without NO_BACKSLASH_ESCAPES on the server: the escaping and the split follow the connection.
TEST_P(WebTextRoundTripTest, TextValuesArriveUnchangedAndSplitNothing) {
  const bool literalBackslashes = GetParam();
  const std::vector<std::string> texts = {
      Utf8ToCp1250("Guláš; knedlík \"houskový\""),
      "O'Brien's ;",
      "C:\\menu\\",
      "x\\';DELETE FROM zaci;-- ",
      "'); DROP TABLE zaci; --",
      Utf8ToCp1250("Řízek, bramborová kaše\r\nčaj; šťáva ŽÝÁÍÉ ďťň"),
  };
  WebConnection connection(settings_);
  // The mode is appended to the session's sql_mode, and BackslashEscapes must follow it.
  if (literalBackslashes) connection.Execute("SET SESSION sql_mode=CONCAT(@@sql_mode, ',NO_BACKSLASH_ESCAPES')");
  EXPECT_EQ(connection.BackslashEscapes(), !literalBackslashes);
  SqlValues q(connection);
  const std::string key = q.Key(*key_);
  WebScript script(connection);
  script.Add("START TRANSACTION;");
  for (size_t i = 0; i < texts.size(); ++i) {
    TDateTime day = EncodeDate(2013, 9, 2 + static_cast<int>(i));
    // The date text appends a single digit, which holds for these six texts (days 2 to 7).
    admin_.Execute("INSERT INTO jidelnicek (ICO,JIDLO,DATUM) VALUES ('" + keyText_ + "','1','2013-09-0" +
                   std::to_string(2 + i) + "')");
    script.Add("UPDATE jidelnicek SET");
    script.Add(" TEXT_A = " + q.Text(texts[i]));
    // Each text is also written into TEXT_B of the previous row, so every text passes through both
    // columns.
    script.Add(",TEXT_B = " + q.Text(texts[(i + 1) % texts.size()]));
    script.Add(" where ICO = " + key);
    script.Add(" and JIDLO = " + q.Text("1"));
    script.Add(" and DATUM = " + SqlValues::Date(day));
    script.Add(";");
  }
  script.Add("commit;");
  // One statement per update, and nothing more.
  EXPECT_EQ(SplitSqlScript(script.Text(), !literalBackslashes).size(), texts.size() + 2);
  // The other school's row counts must be the same after the script, so the injection-like texts
  // touched nothing else.
  const std::string otherBefore = OtherSchoolRowCounts();
  script.Execute();

  WebQuery query(connection);
  query.Add("select * from jidelnicek WHERE ICO=" + key + " order by DATUM;");
  query.Open();
  // Rows are ordered by DATUM, so row i holds text i.
  for (size_t i = 0; i < texts.size(); ++i, query.Next()) {
    ASSERT_FALSE(query.Eof());
    EXPECT_EQ(query.GetAsString("TEXT_A"), texts[i]);
    EXPECT_EQ(query.GetAsString("TEXT_B"), texts[(i + 1) % texts.size()]);
  }
  EXPECT_TRUE(query.Eof());
  EXPECT_EQ(OtherSchoolRowCounts(), otherBefore);
}

INSTANTIATE_TEST_SUITE_P(SqlModes, WebTextRoundTripTest, testing::Bool(), [](const auto& info) {
  return info.param ? std::string("NoBackslashEscapes") : std::string("Default");
});

// The test server's tables (tests/mariadb/schema.sql) carry every column the program uses, and the other
// school has a row in each.
TEST_F(WebConnectionTest, TheServerTablesHoldTheProgramsColumns) {
  WebConnection connection(settings_);
  // For each table, a LIMIT 0 select names all its columns. It fails if any column is missing but
  // fetches no rows.
  for (const webdb::ServerTable* table : webdb::kServerTables) {
    std::string columns;
    for (const char* column : table->columns) columns += (columns.empty() ? "" : ",") + std::string(column);
    EXPECT_NO_THROW(connection.Query("SELECT " + columns + " FROM " + table->name + " LIMIT 0")) << table->name;
  }
  // Each of the other school's counts is 1.
  EXPECT_EQ(OtherSchoolRowCounts(), "1 1 1 1 1 1 1 ");
}

TEST_F(WebConnectionTest, CzechTextOfTheServerReadsInCp1250) {
  WebConnection connection(settings_);
  WebQuery query(connection);
  query.Add(std::string("select TEXT_A, TEXT_B from jidelnicek WHERE ICO='") + testing_web::kOtherSchool + "'");
  query.Open();
  EXPECT_EQ(query.GetAsString("TEXT_A"), Utf8ToCp1250("Guláš, knedlík"));
  // The lower-case "text_b" also finds the column.
  EXPECT_EQ(query.GetAsString("text_b"), "Rizoto");
  EXPECT_EQ(query.RecordCount(), 1u);
}

TEST_F(WebConnectionTest, NumbersDatesAndAmountsInTheirServerForms) {
  WebConnection connection(settings_);
  SqlValues q(connection);
  EXPECT_EQ(SqlValues::Date(EncodeDate(2013, 9, 5)), "'2013-9-5'");
  // 119760 hellers give two decimals: 1197.60.
  EXPECT_EQ(SqlValues::Amount(Money::FromHellers(119760)), "1197.60");
  // The amounts go in as quoted text; -50 hellers become -0.50.
  connection.Execute("INSERT into uhrady (ICO,ID,MESIC,ROK,CASTKA,UHRAZENO,DAT_UHRADY) values (" + q.Key(*key_) +
                     "," + SqlValues::Number(42) + "," + q.Text("9") + "," + q.Text("2013") + "," +
                     q.Text(SqlValues::Amount(Money::FromHellers(119760))) + "," +
                     q.Text(SqlValues::Amount(Money::FromHellers(-50))) + "," +
                     SqlValues::Date(EncodeDate(2013, 9, 5)) + ")");
  WebQuery query(connection);
  query.Add("select * from uhrady WHERE ICO=" + q.Key(*key_));
  query.Open();
  EXPECT_EQ(query.GetAsInteger("ID"), 42);
  EXPECT_EQ(query.GetAsInteger("mesic"), 9);
  EXPECT_EQ(query.GetAsString("CASTKA"), "1197.60");
  EXPECT_EQ(query.GetAsString("UHRAZENO"), "-0.50");
  EXPECT_EQ(query.GetAsDateTime("DAT_UHRADY"), EncodeDate(2013, 9, 5));
}

TEST_F(WebConnectionTest, NullDateTimeAndEmptyResultReadAsDayZero) {
  admin_.Execute("UPDATE skola SET poslzmena='2013-09-02 10:15:30' WHERE ICO='" + keyText_ + "'");
  WebConnection connection(settings_);
  WebQuery query(connection);
  query.Add("select * from skola WHERE ICO='" + keyText_ + "';");
  query.Open();
  ASSERT_FALSE(query.Eof());
  // precteno has no value on this row.
  EXPECT_TRUE(query.IsNull("precteno"));
  EXPECT_EQ(query.GetAsDateTime("precteno"), TDateTime(0));
  EXPECT_EQ(query.GetAsDateTime("poslzmena"), EncodeDateTime(2013, 9, 2, 10, 15, 30));
  // Day zero decodes to a date in 1899.
  EXPECT_EQ(DecodeDate(query.GetAsDateTime("precteno")).year, 1899);

  // A school without its row: every field reads as null.
  query.Close();
  query.Clear();
  // No school has key '1', so the result is empty.
  query.Add("select * from skola WHERE ICO='1'");
  query.Open();
  EXPECT_TRUE(query.Eof());
  EXPECT_EQ(query.RecordCount(), 0u);
  EXPECT_TRUE(query.IsNull("poslzmena"));
  EXPECT_EQ(query.GetAsDateTime("poslzmena"), TDateTime(0));
  EXPECT_EQ(query.GetAsString("stop_od"), "");
  EXPECT_EQ(query.GetAsInteger("ICO"), 0);
  // An unknown field name throws even on an empty result.
  EXPECT_THROW(query.GetAsString("nosuchfield"), std::runtime_error);
}

TEST_F(WebConnectionTest, UnreachableServerGivesACzechMessageAndSendsNothing) {
  struct Case {
    const char* name;
    WebDbSettings settings;
    const char* reason;  // how the message's last line begins: the connector's own text is English
  };
  WebDbSettings closedPort = settings_;
  closedPort.port = ClosedPort();
  WebDbSettings wrongPassword = settings_;
  wrongPassword.password = "wrong";
  // Only a prefix of the reason is matched: the closed-port text continues with the connector's
  // own number.
  for (const Case& c : {Case{"closed port", closedPort, "Server neodpovídá (chyba 200"},
                        Case{"wrong password", wrongPassword,
                             "Server odmítl přihlášení (uživatel nebo heslo) (chyba 1045)."}}) {
    SCOPED_TRACE(c.name);
    WebConnection connection(c.settings);
    WebScript script(connection);
    bool handlerCalled = false;
    // A connection failure must come as a WebConnectError, not through the script's error handler.
    script.SetOnError([&](const WebScriptFailure&) { handlerCalled = true; });
    script.Add("UPDATE skola SET stop_od='09:00' WHERE ICO='" + keyText_ + "';");
    try {
      script.Execute();
      ADD_FAILURE() << "no error";
    } catch (const WebConnectError& e) {
      std::string message = Cp1250ToUtf8(e.what());
      EXPECT_NE(message.find("Nelze se spojit s databází internetu"), std::string::npos) << message;
      EXPECT_NE(message.find("[WebDB]"), std::string::npos);
      EXPECT_EQ(message.find("wrong"), std::string::npos) << "the password stays out of the message";
      // rfind(reason, 0) == 0 checks that the last line starts with the reason.
      EXPECT_EQ(message.substr(message.rfind('\n') + 1).rfind(c.reason, 0), 0u) << message;
    }
    EXPECT_FALSE(handlerCalled);
    EXPECT_FALSE(connection.Connected());
    // A failed connect leaves the connection closed, and the next query tries again and throws.
    EXPECT_THROW(connection.Query("select 1"), WebConnectError);
  }
  // The update never reached the server.
  EXPECT_EQ(Scalar("SELECT stop_od FROM skola WHERE ICO='" + keyText_ + "'"), "");
}

TEST_F(WebConnectionTest, ReadsTheSettingsFileAtEveryConnect) {
  const std::string file = (std::filesystem::temp_directory_path() / ("jidelna-conn-" + keyText_ + ".ini")).string();
  auto writeIni = [&](unsigned port) {
    // The file is a CRLF ini with one [WebDB] section.
    std::ofstream(file, std::ios::binary) << "[WebDB]\r\nHost=" << settings_.host << "\r\nPort=" << port
                                          << "\r\nDatabase=" << settings_.database << "\r\nUser=" << settings_.user
                                          << "\r\nPassword=" << settings_.password << "\r\n";
  };
  writeIni(ClosedPort());
  std::shared_ptr<WebConnection> slot;
  WebConnection& connection = SharedWebConnection(slot, file);
  // The same slot returns the same connection object.
  EXPECT_EQ(&SharedWebConnection(slot, file), &connection);
  EXPECT_THROW(connection.Connect(), WebConnectError);
  writeIni(settings_.port);
  // The connect after the rewrite uses the new port, so the file is read again at connect.
  EXPECT_EQ(*connection.Query("SELECT DATABASE()").rows[0][0], settings_.database);
  std::filesystem::remove(file);
}

TEST_F(WebConnectionTest, ADroppedConnectionIsOpenedAgainByTheNextUse) {
  WebConnection connection(settings_);
  std::string id = *connection.Query("SELECT CONNECTION_ID()").rows[0][0];
  admin_.Execute("KILL CONNECTION " + id);
  // The first query after the kill throws and marks the connection closed.
  EXPECT_THROW(connection.Query("SELECT 1"), WebSqlError);
  EXPECT_FALSE(connection.Connected());
  // The next query opens a new connection, with a different id.
  EXPECT_EQ(*connection.Query("SELECT 2").rows[0][0], "2");
  EXPECT_NE(*connection.Query("SELECT CONNECTION_ID()").rows[0][0], id);
}

TEST_F(WebConnectionTest, AFailingQueryKeepsTheConnection) {
  WebConnection connection(settings_);
  WebQuery query(connection);
  query.Add("select * from nosuchtable");
  // The failed Open leaves the query inactive but the connection still open.
  EXPECT_THROW(query.Open(), WebSqlError);
  EXPECT_FALSE(query.Active());
  EXPECT_TRUE(connection.Connected());
}

}  // namespace
}  // namespace jidelna
