#pragma once
// Where the web site's database is and how the program logs in. The values live in jidelna.ini, section
// [WebDB] (keys Host, Port, Database, User, Password), which the installation writes; the source holds no
// password.
#include <string>

namespace jidelna {

class IniFile;

inline constexpr const char* kWebDbSection = "WebDB";
inline constexpr const char* kWebDbHostKey = "Host";
inline constexpr const char* kWebDbPortKey = "Port";
inline constexpr const char* kWebDbDatabaseKey = "Database";
inline constexpr const char* kWebDbUserKey = "User";
inline constexpr const char* kWebDbPasswordKey = "Password";

struct WebDbSettings {
  std::string host;   // empty: this computer
  unsigned port = 0;  // 0: the MySQL default port
  std::string database = "jidelna";
  std::string user = "jidelnaPRG";
  std::string password;
};

// The [WebDB] section; a missing key keeps the default above, a port outside 1..65535 is the default port.
WebDbSettings ReadWebDbSettings(const IniFile& ini);

}  // namespace jidelna
