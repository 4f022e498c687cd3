#pragma once
// Where the web site's database is and how the program logs in. The values live in jidelna.ini, section
// [WebDB] (keys Host, Port, Database, User, Password); the source holds no password.
#include <string>

namespace jidelna {

inline constexpr const char* kWebDbSection = "WebDB";

struct WebDbSettings {
  std::string host;
  unsigned port = 0;  // 0: the MySQL default port
  std::string database = "jidelna";
  std::string user = "jidelnaPRG";
  std::string password;
};

}  // namespace jidelna
