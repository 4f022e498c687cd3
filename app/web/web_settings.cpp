/*
 * Fills WebDbSettings from the [WebDB] section, using the struct's defaults as fallbacks.
 */
#include "app/web/web_settings.h"

#include "app/settings/ini_file.h"

namespace jidelna {

WebDbSettings ReadWebDbSettings(const IniFile& ini) {
  WebDbSettings s;
  s.host = ini.ReadString(kWebDbSection, kWebDbHostKey, s.host);
  int32_t port = ini.ReadInteger(kWebDbSection, kWebDbPortKey, 0);
  // A port of 70000, -1 or a missing key gives 0.
  s.port = (port > 0 && port <= 65535) ? static_cast<unsigned>(port) : 0;
  s.database = ini.ReadString(kWebDbSection, kWebDbDatabaseKey, s.database);
  s.user = ini.ReadString(kWebDbSection, kWebDbUserKey, s.user);
  s.password = ini.ReadString(kWebDbSection, kWebDbPasswordKey, s.password);
  return s;
}

}  // namespace jidelna
