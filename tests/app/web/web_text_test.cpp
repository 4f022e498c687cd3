// Text work of the web exchange that needs no server: splitting scripts, masking passwords, the school
// key, the log's date-time and the server's date-times.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/web/web_error_log.h"
#include "app/web/web_settings.h"
#include "app/settings/ini_file.h"
#include "app/web/web_query.h"
#include "app/web/web_school_key.h"
#include "app/web/web_script.h"
#include "platform/codec.h"
#include "platform/qt/scripted_messages.h"

#include <unistd.h>

namespace jidelna {
namespace {

struct SplitCase {
  const char* name;
  const char* script;
  std::vector<std::string> statements;
};

class SplitSqlScriptTest : public testing::TestWithParam<SplitCase> {};

TEST_P(SplitSqlScriptTest, SplitsOnlyOutsideQuotedText) {
  EXPECT_EQ(SplitSqlScript(GetParam().script), GetParam().statements);
}

// The lambda turns each case's name into the test's suffix, so a failure names its case, e.g.
// Cases/SplitSqlScriptTest.DoubledQuote.
INSTANTIATE_TEST_SUITE_P(
    Cases, SplitSqlScriptTest,
    testing::Values(
        SplitCase{"Lines", "START TRANSACTION;\r\nUPDATE skola SET\r\n ZAPSANO = NOW()\r\n where ICO = '1'\r\n;\r\ncommit;",
                  {"START TRANSACTION", "UPDATE skola SET\r\n ZAPSANO = NOW()\r\n where ICO = '1'", "commit"}},
        SplitCase{"SemicolonInText", "UPDATE j SET T='a;b';X", {"UPDATE j SET T='a;b'", "X"}},
        SplitCase{"DoubledQuote", "SET T='it''s; fine';X", {"SET T='it''s; fine'", "X"}},
        SplitCase{"EscapedQuote", "SET T='it\\'s; fine';X", {"SET T='it\\'s; fine'", "X"}},
        SplitCase{"EscapedBackslashEndsText", "SET T='a\\\\';X;", {"SET T='a\\\\'", "X"}},
        SplitCase{"DoubleQuotes", "select 1 where OBJ_N=\"0;\";X", {"select 1 where OBJ_N=\"0;\"", "X"}},
        SplitCase{"QuoteInsideOtherQuote", "SET T=\"it's;\";X", {"SET T=\"it's;\"", "X"}},
        SplitCase{"Backticks", "select `a;b` from t;X", {"select `a;b` from t", "X"}},
        SplitCase{"BlankStatementsDropped", " ;\r\n;A;; \r\n", {"A"}},
        SplitCase{"LastWithoutSemicolon", "A;\r\nB", {"A", "B"}},
        SplitCase{"UnclosedTextRunsToTheEnd", "A;SET T='x;y", {"A", "SET T='x;y"}}),
    [](const auto& info) { return info.param.name; });

// With false as the second argument a backslash escapes nothing. In 'a\' the quote after the
// backslash closes the text, so the semicolon after it splits. A doubled '' still stays inside the
// text.
TEST(SplitSqlScriptLiteralBackslashTest, ABackslashIsAnOrdinaryCharacter) {
  EXPECT_EQ(SplitSqlScript("SET T='a\\';X", false), (std::vector<std::string>{"SET T='a\\'", "X"}));
  EXPECT_EQ(SplitSqlScript("SET T='it''s\\';X", false), (std::vector<std::string>{"SET T='it''s\\'", "X"}));
}

// masked is the statement with every password value replaced by '***'. values lists the original
// values in the order they appear.
struct MaskCase {
  const char* name;
  const char* sql;
  const char* masked;
  std::vector<std::string> values;
};

class MaskPasswordsTest : public testing::TestWithParam<MaskCase> {};

// The HESLO column is matched in any case, qualified or in backticks. Its value may be
// single-quoted, double-quoted or a bare number, and each becomes single-quoted '***'. In INSERT …
// VALUES the column's position in the list picks the value in every row, so two rows give two
// values. The word inside quoted text, or an INSERT without the column, leaves the statement and
// values unchanged.
TEST_P(MaskPasswordsTest, HidesEveryPasswordValue) {
  std::vector<std::string> values;
  EXPECT_EQ(MaskPasswords(GetParam().sql, &values), GetParam().masked);
  EXPECT_EQ(values, GetParam().values);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, MaskPasswordsTest,
    testing::Values(
        MaskCase{"InsertSet", "INSERT into zaci \r\nSET ICO='1' ,ID=5 ,JMENO='Kos' ,HESLO='tajne1';\r\ncommit;",
                 "INSERT into zaci \r\nSET ICO='1' ,ID=5 ,JMENO='Kos' ,HESLO='***';\r\ncommit;", {"tajne1"}},
        MaskCase{"UpdateAnyCase", "UPDATE zaci SET heslo = '12\\'34' WHERE id = 5",
                 "UPDATE zaci SET heslo = '***' WHERE id = 5", {"12\\'34"}},
        MaskCase{"QualifiedAndBackticks", "UPDATE zaci SET zaci.`HESLO`=\"x;y\"", "UPDATE zaci SET zaci.`HESLO`='***'",
                 {"x;y"}},
        MaskCase{"BareNumber", "UPDATE zaci SET HESLO=4711 where ID=1", "UPDATE zaci SET HESLO='***' where ID=1",
                 {"4711"}},
        MaskCase{"InsertValuesRows",
                 "INSERT INTO zaci (ICO,ID,HESLO,JMENO) VALUES ('1',1,'aa','Kos'),('1',2,'bb','Sova')",
                 "INSERT INTO zaci (ICO,ID,HESLO,JMENO) VALUES ('1',1,'***','Kos'),('1',2,'***','Sova')",
                 {"aa", "bb"}},
        MaskCase{"WordInsideTextUntouched", "UPDATE zaci SET JMENO='HESLO=x' where ID=1",
                 "UPDATE zaci SET JMENO='HESLO=x' where ID=1", {}},
        MaskCase{"OtherInsertUntouched", "INSERT into objed (ICO,ID) VALUES ('1',2)",
                 "INSERT into objed (ICO,ID) VALUES ('1',2)", {}}),
    [](const auto& info) { return info.param.name; });

// The server quotes values in its messages in forms of its own; a value meant for a password column never
// reaches the log, whatever the form.
TEST(MaskServerMessageTest, HidesPasswordValuesTheServerQuotes) {
  // The server's syntax-error prefix, which precedes the part of the statement it quotes.
  const std::string syntax = "You have an error in your SQL syntax; check the manual that corresponds to your "
                             "MariaDB server version for the right syntax to use near ";
  // values are the statement's password values. MaskServerMessage uses them to find a password in
  // the quoted statement even when the server has cut it short. In the cut-short case tajne77777
  // appears only as tajne7, and the masked form still gets its closing quote ('***''). A value
  // next to a column or key named HESLO is hidden without any values. A message that only names
  // the column, with no value, stays as it is.
  struct Case {
    std::string message;
    std::vector<std::string> values;  // the statement's password values
    std::string masked;
  } const cases[] = {
      {"Incorrect string value: '\\x81tajne...' for column `jidelna`.`zaci`.`HESLO` at row 1", {"\x81tajne99"},
       "Incorrect string value: '***' for column `jidelna`.`zaci`.`HESLO` at row 1"},
      {"Incorrect integer value: 'it's x' for column 'heslo' at row 3", {},
       "Incorrect integer value: '***' for column 'heslo' at row 3"},
      {"Duplicate entry '12345678-tajne' for key 'zaci.HESLO'", {},
       "Duplicate entry '***' for key 'zaci.HESLO'"},
      {syntax + "',HESLO='tajne77' WHERE ID=5' at line 1", {"tajne77"},
       syntax + "',HESLO='***' WHERE ID=5' at line 1"},
      // Cut short by the server inside the value.
      {syntax + "'WHERE ID=5 ,HESLO='tajne7' at line 2", {"tajne77777"},
       syntax + "'WHERE ID=5 ,HESLO='***'' at line 2"},
      // Nothing to hide: other columns, and a password column named without a value.
      {"Incorrect string value: '\\x81Kos' for column `jidelna`.`zaci`.`JMENO` at row 1", {},
       "Incorrect string value: '\\x81Kos' for column `jidelna`.`zaci`.`JMENO` at row 1"},
      {"Duplicate entry '12345678-5' for key 'PRIMARY'", {"x"}, "Duplicate entry '12345678-5' for key 'PRIMARY'"},
      {"Data too long for column 'HESLO' at row 1", {}, "Data too long for column 'HESLO' at row 1"},
  };
  // SCOPED_TRACE puts the message into any failure report, so a failing case can be told from the
  // others in the loop.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    EXPECT_EQ(MaskServerMessage(c.message, c.values), c.masked);
  }
}

// Check yields Off for the empty text and Valid only for one to ten ASCII digits. Leading zeros
// count and are kept, as in 00012345. Spaces, signs, letters, quotes and eleven digits are
// Invalid. From gives a key exactly for the Valid texts.
TEST(SchoolKeyTest, OnlyUpToTenDigitsAreAKey) {
  struct Case {
    const char* text;
    SchoolKeyStatus status;
  };
  const Case cases[] = {
      {"", SchoolKeyStatus::Off},           {"1", SchoolKeyStatus::Valid},
      {"00012345", SchoolKeyStatus::Valid}, {"1234567890", SchoolKeyStatus::Valid},
      {"12345678901", SchoolKeyStatus::Invalid}, {" 123", SchoolKeyStatus::Invalid},
      {"12 34", SchoolKeyStatus::Invalid},  {"1'; drop table zaci; --", SchoolKeyStatus::Invalid},
      {"-1", SchoolKeyStatus::Invalid},     {"1x", SchoolKeyStatus::Invalid},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(SchoolKey::Check(c.text), c.status);
    EXPECT_EQ(SchoolKey::From(c.text).has_value(), c.status == SchoolKeyStatus::Valid);
  }
  // The scratch table's name is tmp followed by the key's digits, leading zeros included.
  EXPECT_EQ(SchoolKey::From("00012345")->ScratchTable(), "tmp00012345");
  // InvalidSchoolKeyMessage gives CP1250 text. It is turned into UTF-8 here so the searches below
  // can use UTF-8 literals. The message must quote the rejected text and say the exchange is
  // switched off.
  std::string message = Cp1250ToUtf8(InvalidSchoolKeyMessage("12a"));
  EXPECT_NE(message.find("IČO"), std::string::npos);
  EXPECT_NE(message.find("\"12a\""), std::string::npos);
  EXPECT_NE(message.find("vypnuta"), std::string::npos);
}

// The [WebDB] section supplies host, port and password. Database and user fall back to jidelna and
// jidelnaPRG when missing. The password with ; and ' comes through verbatim. The school key text
// is read from a different section, [TFskola] suiEdit9_Text.
TEST(WebDbSettingsTest, ReadFromTheirOwnSectionWithDefaults) {
  namespace fs = std::filesystem;
  const fs::path file = fs::temp_directory_path() / ("jidelna-webdb-" + std::to_string(getpid()) + ".ini");
  std::ofstream(file, std::ios::binary) << "[TFskola]\r\nsuiEdit9_Text=00012345\r\n"
                                           "[WebDB]\r\nHost=db.example.cz\r\nPort=3307\r\nPassword=pw;'x\r\n";
  IniFile ini(file.string());
  WebDbSettings s = ReadWebDbSettings(ini);
  EXPECT_EQ(s.host, "db.example.cz");
  EXPECT_EQ(s.port, 3307u);
  EXPECT_EQ(s.database, "jidelna");
  EXPECT_EQ(s.user, "jidelnaPRG");
  EXPECT_EQ(s.password, "pw;'x");
  EXPECT_EQ(ReadSchoolKeyText(ini), "00012345");

  // Writing through a fresh ofstream truncates the file, so the second IniFile sees only this
  // section. The port 70000, beyond the 16-bit range, comes back as 0. The absent host, password
  // and key come back empty.
  std::ofstream(file, std::ios::binary) << "[WebDB]\r\nPort=70000\r\nDatabase=jid2\r\nUser=u\r\n";
  IniFile other(file.string());
  s = ReadWebDbSettings(other);
  EXPECT_EQ(s.host, "");
  EXPECT_EQ(s.port, 0u);
  EXPECT_EQ(s.database, "jid2");
  EXPECT_EQ(s.user, "u");
  EXPECT_EQ(s.password, "");
  EXPECT_EQ(ReadSchoolKeyText(other), "");
  fs::remove(file);
}

// An empty key switches the exchange off silently. A key with a quote also gives no key, and in
// addition shows exactly one Stop message, the same text InvalidSchoolKeyMessage builds.
TEST(SchoolKeyTest, AnInvalidKeyInTheSettingsIsReportedAndSwitchesTheExchangeOff) {
  namespace fs = std::filesystem;
  const fs::path file = fs::temp_directory_path() / ("jidelna-webkey-" + std::to_string(getpid()) + ".ini");
  struct Case {
    const char* value;
    bool key;
    size_t messages;
  };
  for (const Case& c : {Case{"00012345", true, 0}, Case{"", false, 0}, Case{"123'4", false, 1}}) {
    SCOPED_TRACE(c.value);
    std::ofstream(file, std::ios::binary) << "[TFskola]\r\nsuiEdit9_Text=" << c.value << "\r\n";
    // ScriptedMessages is created before the call so it records what SchoolKeyForWebExchange
    // shows. A new one per case starts with nothing recorded.
    ScriptedMessages messages;
    IniFile ini(file.string());
    std::optional<SchoolKey> key = SchoolKeyForWebExchange(ini);
    EXPECT_EQ(key.has_value(), c.key);
    if (key) {
      EXPECT_EQ(key->Digits(), c.value);
    }
    ASSERT_EQ(messages.Shown().size(), c.messages);
    if (c.messages) {
      EXPECT_EQ(messages.Shown()[0].text, InvalidSchoolKeyMessage(c.value));
      EXPECT_EQ(messages.Shown()[0].icon, MessageIcon::Stop);
    }
  }
  fs::remove(file);
}

// Day and month carry no leading zero, and neither does the hour. Minutes and seconds are two
// digits, e.g. 7:05:09. A value with no time part prints only the date, 2.1.2014.
TEST(WebErrorLogTest, ShortDateTimeHasNoLeadingZerosInTheDate) {
  EXPECT_EQ(FormatShortDateTime(EncodeDateTime(2013, 9, 5, 7, 5, 9)), "5.9.2013 7:05:09");
  EXPECT_EQ(FormatShortDateTime(EncodeDateTime(2013, 12, 24, 23, 59, 0)), "24.12.2013 23:59:00");
  EXPECT_EQ(FormatShortDateTime(EncodeDate(2014, 1, 2)), "2.1.2014");
}

// inter.err dates its blocks with the current date and time, the time also at midnight.
TEST(WebErrorLogTest, EveryBlockCarriesTheDateAndTheTime) {
  namespace fs = std::filesystem;
  // The file is removed first so the two appended blocks are all it holds.
  const fs::path file = fs::temp_directory_path() / ("inter_err_" + std::to_string(::getpid()));
  fs::remove(file);
  // A block starts with CR LF, then "DL" and the date-time, then "radek" with the statement index
  // taken from the first member of the third argument. The midnight block still prints 0:00:00.
  AppendWebErrorBlock(file, EncodeDateTime(2013, 10, 10, 0, 0, 0), {1, "error", "select 1;"});
  AppendWebErrorBlock(file, EncodeDateTime(2013, 9, 5, 7, 5, 9), {0, "error", "select 2;"});
  std::ifstream in(file, std::ios::binary);
  const std::string log((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  EXPECT_NE(log.find("\r\nDL 10.10.2013 0:00:00\r\nradek 1\r\n"), std::string::npos) << log;
  EXPECT_NE(log.find("\r\nDL 5.9.2013 7:05:09\r\nradek 0\r\n"), std::string::npos) << log;
  fs::remove(file);
}

// The server's fractional seconds are dropped, so .250 reads as 15 seconds. The all-zero date
// reads as TDateTime(0).
TEST(ServerDateTimeTest, ReadsDatesDateTimesAndTheZeroDate) {
  EXPECT_EQ(ParseServerDateTime("2013-09-05"), EncodeDate(2013, 9, 5));
  EXPECT_EQ(ParseServerDateTime("2013-09-05 07:30:15"), EncodeDateTime(2013, 9, 5, 7, 30, 15));
  EXPECT_EQ(ParseServerDateTime("2013-09-05 07:30:15.250"), EncodeDateTime(2013, 9, 5, 7, 30, 15));
  EXPECT_EQ(ParseServerDateTime("0000-00-00 00:00:00"), TDateTime(0));
  // Each of these throws std::invalid_argument. They are: empty text, a time alone, single-digit
  // month and day, the impossible 30 February, a T separator, and hour 25.
  for (const char* bad : {"", "07:00", "2013-9-5", "2013-02-30", "2013-09-05T07:30:15", "2013-09-05 25:00:00"}) {
    EXPECT_THROW(ParseServerDateTime(bad), std::invalid_argument) << bad;
  }
}

}  // namespace
}  // namespace jidelna
