// The diner's row on the private MariaDB server: a new diner inserted (with the installation's password
// when the diner has none), an edit updating name, class and group, the password reset, and the failures
// that end the save after the local writes. Values holding quotes, backslashes and ";" arrive unchanged.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "app/diners/diner_card_save.h"
#include "app/diners/diner_card_texts.h"
#include "app/diners/diner_card_web.h"
#include "app/web/web_error_log.h"
#include "app/settings/ini_file.h"
#include "platform/clock.h"
#include "platform/qt/scripted_messages.h"
#include "tests/app/diners/diner_card_fixture.h"
#include "tests/app/web/web_test_server.h"

namespace jidelna {
namespace {

using test::U;
using Row = test::CardTables::Row;

class CardWebTest : public testing_web::WebServerTest {
 protected:
  void SetUp() override {
    WebServerTest::SetUp();
    connection.SetSettings(settings_);
    script.SetOnError([this](const WebScriptFailure& failure) {
      HandleWebScriptError(connection, kWebErrorLogName, Now(), failure);
    });
    exchange.schoolKey = key_;
    exchange.connection = &connection;
    exchange.runner = &script;
    exchange.newDinerPassword = NewDinerWebPassword(IniFile("jidelna.ini"));
  }

  // Saves a new diner (id 0) or an edit, with the fields given.
  CardSaved Save(int id, const Row& values) {
    DinerCard card(tables.database, tables.dbfZa, 2, 2008, 2009);
    MealKindPages pages = card.Load(id);
    test::CardTables::Fill(card, values);
    const CardSaved saved = SaveDinerCard(card, pages, exchange);
    card.Close();
    return saved;
  }
  std::string ServerRow(int id) {
    WebRows rows = admin_.Query("SELECT JMENO, TRIDA, SKUPINA, HESLO FROM zaci WHERE ICO='" + keyText_ +
                                "' AND ID=" + std::to_string(id));
    if (rows.rows.empty()) return "(none)";
    std::string text;
    for (const auto& value : rows.rows[0]) text += value.value_or("NULL") + "|";
    return text;
  }
  std::string ErrorLog() {
    std::ifstream in(kWebErrorLogName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  }

  test::CardFolder folder;
  test::CardTables tables;
  ScriptedMessages messages;
  FixedClock clock{EncodeDateTime(2009, 3, 17, 7, 5, 9)};
  WebConnection connection;
  WebScript script{connection};
  CardExchange exchange;
};

const Row kNewDiner{{"JMENO", "O'Brien \\' ; DROP TABLE zaci"}, {"TRIDA", "1A"}, {"SKUPINA", "A"}};

TEST_F(CardWebTest, ANewDinerIsInsertedWithItsValuesUnchangedAndTheInstalledPasswordWhenItHasNone) {
  EXPECT_EQ(exchange.newDinerPassword, "pRoZaTm7ka");
  admin_.Execute("INSERT INTO zaci (ICO, ID, JMENO, HESLO) VALUES ('" + keyText_ + "', 1, 'stale', 'old')");
  const std::string others = OtherSchoolRowCounts();
  EXPECT_EQ(Save(0, kNewDiner), CardSaved::Saved);
  EXPECT_EQ(ServerRow(1), "O'Brien \\' ; DROP TABLE zaci|1A|A|pRoZaTm7ka|");
  EXPECT_EQ(tables.Rows(CanteenTable::Zaci, {"HESLO"}, 1)[0].at("HESLO"), "");  // the local one stays empty
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM zaci WHERE ICO='" + keyText_ + "'"), "1");

  EXPECT_EQ(Save(0, {{"JMENO", U("Šťastná")}, {"TRIDA", "2B"}, {"SKUPINA", "B"}, {"HESLO", "12'4"}}), CardSaved::Saved);
  EXPECT_EQ(ServerRow(2), U("Šťastná") + "|2B|B|12'4|");
  EXPECT_EQ(OtherSchoolRowCounts(), others);
  EXPECT_TRUE(messages.Texts().empty()) << Cp1250ToUtf8(messages.Texts()[0]);
}

// Without [WebDB] NewDinerPassword a new diner without a password gets one of its own, as "n" draws it, and
// the card keeps it; never an empty password on the server.
TEST_F(CardWebTest, WithoutAnInstalledPasswordANewDinerGetsARandomOne) {
  IniFile ini("jidelna.ini");
  ini.DeleteKey("WebDB", "NewDinerPassword");
  exchange.newDinerPassword = NewDinerWebPassword(ini);
  ASSERT_EQ(exchange.newDinerPassword, "");

  EXPECT_EQ(Save(0, kNewDiner), CardSaved::Saved);
  const std::string local = tables.Rows(CanteenTable::Zaci, {"HESLO"}, 1)[0].at("HESLO");
  ASSERT_EQ(local.size(), 4u);
  EXPECT_GE(std::stoi(local), 1000);
  EXPECT_EQ(ServerRow(1), "O'Brien \\' ; DROP TABLE zaci|1A|A|" + local + "|");

  // A password typed in is sent as it is.
  EXPECT_EQ(Save(0, {{"JMENO", "Kos"}, {"TRIDA", "1A"}, {"SKUPINA", "A"}, {"HESLO", "vlastni"}}), CardSaved::Saved);
  EXPECT_EQ(ServerRow(2), "Kos|1A|A|vlastni|");
  EXPECT_EQ(Scalar("SELECT COUNT(*) FROM zaci WHERE ICO='" + keyText_ + "' AND (HESLO IS NULL OR HESLO='')"), "0");
}

TEST_F(CardWebTest, AnEditUpdatesNameClassAndGroupButNeitherThePasswordNorAMissingRow) {
  ASSERT_EQ(Save(0, kNewDiner), CardSaved::Saved);
  admin_.Execute("UPDATE zaci SET HESLO='secret' WHERE ICO='" + keyText_ + "'");
  EXPECT_EQ(Save(1, {{"JMENO", "Novak; x'"}, {"TRIDA", "2B"}, {"SKUPINA", "B"}, {"HESLO", "9999"}}), CardSaved::Saved);
  EXPECT_EQ(ServerRow(1), "Novak; x'|2B|B|secret|");

  admin_.Execute("DELETE FROM zaci WHERE ICO='" + keyText_ + "'");
  EXPECT_EQ(Save(1, {{"JMENO", "Again"}}), CardSaved::Saved);
  EXPECT_EQ(ServerRow(1), "(none)");
}

TEST_F(CardWebTest, ThePasswordResetAsksSendsTheFieldsPasswordAndSaysSo) {
  ASSERT_EQ(Save(0, kNewDiner), CardSaved::Saved);
  DinerCard card(tables.database, tables.dbfZa, 2, 2008, 2009);
  card.Load(1);

  messages.Answer(2);  // "Zpět": the server keeps its password, but the field has one now
  EXPECT_FALSE(ResetWebPassword(card, exchange));
  const std::string drawn = card.Dbf2.FieldByName("HESLO").AsString();
  ASSERT_EQ(drawn.size(), 4u);
  EXPECT_GE(std::stoi(drawn), 1000);
  EXPECT_EQ(ServerRow(1), "O'Brien \\' ; DROP TABLE zaci|1A|A|pRoZaTm7ka|");
  ASSERT_EQ(messages.Shown().size(), 1u);
  EXPECT_EQ(messages.Shown()[0].text, card_text::PasswordResetQuestion(kNewDiner.at("JMENO"), drawn));
  EXPECT_EQ(messages.Shown()[0].icon, MessageIcon::Warning);

  messages.Clear();
  test::CardTables::Fill(card, {{"HESLO", "a'b\\c"}});
  messages.Answer(1);
  EXPECT_TRUE(ResetWebPassword(card, exchange));
  EXPECT_EQ(ServerRow(1), "O'Brien \\' ; DROP TABLE zaci|1A|A|a'b\\c|");
  ASSERT_EQ(messages.Shown().size(), 2u);
  EXPECT_EQ(messages.Shown()[1].text, U("Heslo změněno."));
  EXPECT_EQ(messages.Shown()[1].icon, MessageIcon::Information);
  // The password reaches the diner table only with a save.
  EXPECT_EQ(tables.Rows(CanteenTable::Zaci, {"HESLO"}, 1)[0].at("HESLO"), "");
  card.Close();

  // A new diner only gets a password in the field; without a school key nothing happens at all.
  DinerCard fresh(tables.database, tables.dbfZa, 2, 2008, 2009);
  fresh.Load(0);
  messages.Clear();
  EXPECT_FALSE(ResetWebPassword(fresh, exchange));
  EXPECT_EQ(fresh.Dbf2.FieldByName("HESLO").AsString().size(), 4u);
  test::CardTables::Fill(fresh, {{"HESLO", ""}});
  CardExchange off = exchange;
  off.schoolKey.reset();
  EXPECT_FALSE(ResetWebPassword(fresh, off));
  EXPECT_EQ(fresh.Dbf2.FieldByName("HESLO").AsString(), "");
  EXPECT_TRUE(messages.Texts().empty());
  fresh.Close();
}

TEST_F(CardWebTest, AFailedStatementIsLoggedWithoutThePasswordAndEndsTheSaveAfterTheLocalWrites) {
  exchange.newDinerPassword = "far-too-long-password";  // the server's column takes 15 characters
  admin_.Execute("INSERT INTO zaci (ICO, ID, JMENO, HESLO) VALUES ('" + keyText_ + "', 1, 'stale', 'old')");
  EXPECT_EQ(Save(0, kNewDiner), CardSaved::WebFailed);
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{U("Nastala chyba SQL. Opakujte přenos.")});
  const std::string log = ErrorLog();
  EXPECT_NE(log.find("radek 2"), std::string::npos) << log;
  EXPECT_EQ(log.find("far-too-long"), std::string::npos) << log;
  EXPECT_EQ(ServerRow(1), "stale|||old|");  // the delete before it was not committed
  EXPECT_EQ(tables.Rows(CanteenTable::Jidlo, {"ID"}, 1).size(), 24u);

  // The next save connects again.
  messages.Clear();
  EXPECT_EQ(Save(1, {{"JMENO", "Next"}}), CardSaved::Saved);
  EXPECT_TRUE(messages.Texts().empty());
}

TEST_F(CardWebTest, AServerThatCannotBeReachedIsShownAndNothingIsLogged) {
  WebDbSettings closed = settings_;
  closed.port = 1;
  connection.SetSettings(closed);
  EXPECT_EQ(Save(0, kNewDiner), CardSaved::WebFailed);
  ASSERT_EQ(messages.Shown().size(), 1u);
  EXPECT_EQ(messages.Shown()[0].icon, MessageIcon::Stop);
  EXPECT_EQ(ErrorLog(), "");
  EXPECT_EQ(tables.Rows(CanteenTable::Zaci, {"ID"}).size(), 1u);
}

}  // namespace
}  // namespace jidelna
