/*
 * Turns a local zaci row into what the web server keeps, and builds the SQL scripts the diner card
 * sends there. WebDinerOf reads and right-trims the row. The script builders take a SqlValues made
 * on the live connection, which escapes every text and the school key, and wrap their statements
 * in BEGIN and commit. RunCardScript calls the builder, feeds its lines to the shared WebScript
 * runner and executes them. It reports a server that cannot be reached or refuses a query, and
 * returns whether the script went through.
 */
#include "app/diners/diner_card_web.h"

#include <random>

#include "app/settings/ini_file.h"
#include "app/settings/settings_keys.h"
#include "dbf/dataset/dataset.h"
#include "dbf/text.h"
#include "platform/messages.h"

namespace jidelna {

WebDiner WebDinerOf(const TDataSet& zaci) {
  WebDiner diner;
  diner.id = zaci.FieldByName("ID").AsInteger();
  diner.jmeno = TrimRight(zaci.FieldByName("JMENO").AsString());
  diner.trida = TrimRight(zaci.FieldByName("TRIDA").AsString());
  diner.skupina = TrimRight(zaci.FieldByName("SKUPINA").AsString());
  // HESLO may be absent from the table; the password then stays empty, and DinerInsertScript falls
  // back to the configured new-diner password.
  if (const TField* heslo = zaci.FindField("HESLO")) diner.heslo = TrimRight(heslo->AsString());
  return diner;
}

std::string NewDinerWebPassword(const IniFile& ini) {
  return ini.ReadString(settings::kNewDinerWebPassword.section, settings::kNewDinerWebPassword.key, "");
}

std::vector<std::string> DinerUpdateScript(const SqlValues& values, const SchoolKey& key, const WebDiner& diner) {
  return {"BEGIN;",
          "UPDATE zaci ",
          "SET JMENO=" + values.Text(diner.jmeno),
          " ,TRIDA=" + values.Text(diner.trida),
          " ,SKUPINA=" + values.Text(diner.skupina),
          " WHERE id = " + SqlValues::Number(diner.id) + " and ICO=" + values.Key(key) + ";",
          "commit;"};
}

std::vector<std::string> DinerInsertScript(const SqlValues& values, const SchoolKey& key, const WebDiner& diner,
                                           const std::string& newDinerPassword) {
  // An empty diner password takes newDinerPassword; when both are empty, an empty HESLO is
  // written.
  const std::string& heslo = diner.heslo.empty() ? newDinerPassword : diner.heslo;
  // Deleting first means the insert never meets an existing row of the same school and ID, so
  // sending the same diner again replaces the row.
  return {"BEGIN;",
          "DELETE from zaci where ICO=" + values.Key(key),
          " and ID=" + SqlValues::Number(diner.id) + ";",
          "INSERT into zaci ",
          "SET ICO=" + values.Key(key),
          " ,ID=" + SqlValues::Number(diner.id),
          " ,JMENO=" + values.Text(diner.jmeno),
          " ,TRIDA=" + values.Text(diner.trida),
          " ,SKUPINA=" + values.Text(diner.skupina),
          " ,HESLO=" + values.Text(heslo) + ";",
          "commit;"};
}

std::vector<std::string> PasswordResetScript(const SqlValues& values, const SchoolKey& key, int id,
                                             const std::string& heslo) {
  return {"BEGIN;", "UPDATE zaci SET heslo=" + values.Text(heslo),
          " WHERE id = " + SqlValues::Number(id) + " and ICO=" + values.Key(key) + ";", "commit;"};
}

bool RunCardScript(WebScript& runner, const std::function<std::vector<std::string>(const SqlValues&)>& build,
                   WebConnection& connection, const std::string& notSent) {
  // Cleared before the run, so lines left by an earlier run are not executed again, and cleared
  // after it, so none stay in the shared runner.
  runner.Clear();
  bool done = false;
  try {
    // Escaping the values already needs the server.
    for (const std::string& line : build(SqlValues(connection))) runner.Add(line);
    runner.Execute();
    done = true;
  } catch (const WebScriptError&) {
    // The runner's error handler has logged and shown it.
  } catch (const WebConnectError& error) {
    ShowError(notSent + "\n\n" + error.what());
  } catch (const WebSqlError& error) {
    ShowError(notSent + "\n\n" + error.UserText());
  }
  // Also reached after every caught error, so a failed script never remains in the runner.
  runner.Clear();
  return done;
}

std::string RandomWebPassword() {
  // Static, so the generator is seeded once from random_device and later calls continue the same
  // sequence rather than reseeding.
  static std::mt19937 generator{std::random_device{}()};
  return std::to_string(std::uniform_int_distribution<int>(1000, 9999)(generator));
}

}  // namespace jidelna
