#pragma once
// The diner's row on the web server (table zaci): the card's scripts for a saved diner and for a password
// reset, every value written through the connection's escaping.
#include <functional>
#include <string>
#include <vector>

#include "app/web/web_school_key.h"
#include "app/web/web_script.h"
#include "app/web/web_sql_values.h"

namespace jidelna {

class IniFile;
class TDataSet;

// What the server keeps of a diner.
struct WebDiner {
  int id = 0;
  std::string jmeno;
  std::string trida;
  std::string skupina;
  std::string heslo;
};
WebDiner WebDinerOf(const TDataSet& zaci);

// The password a diner without one gets on the server: [WebDB] NewDinerPassword, which the installation's
// settings file holds. Empty when the key is missing: the save then draws a password of the diner's own.
std::string NewDinerWebPassword(const IniFile& ini);

// An existing diner: name, class and group; the password and a missing row are left alone.
std::vector<std::string> DinerUpdateScript(const SqlValues& values, const SchoolKey& key, const WebDiner& diner);
// A new diner: any row of the same ID replaced by one with the diner's password, or `newDinerPassword`.
std::vector<std::string> DinerInsertScript(const SqlValues& values, const SchoolKey& key, const WebDiner& diner,
                                           const std::string& newDinerPassword);
std::vector<std::string> PasswordResetScript(const SqlValues& values, const SchoolKey& key, int id,
                                             const std::string& heslo);

// Fills the runner with the lines `build` makes, runs it and clears it. True when every statement went
// through. A failed statement has been handled by the runner's error handler (inter.err, the message); a
// server that cannot be reached, or that refuses a query, is shown here (stop icon) in Czech after
// `notSent`, which says what did not reach it.
bool RunCardScript(WebScript& runner, const std::function<std::vector<std::string>(const SqlValues&)>& build,
                   WebConnection& connection, const std::string& notSent);

// A password of four digits, 1000..9999, drawn uniformly.
std::string RandomWebPassword();

}  // namespace jidelna
