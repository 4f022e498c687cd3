/*
 * Reads the update server's settings from the [LogON] section of the ini file and turns them into
 * a version check request. It also maps the check's result code to a message for the user and the
 * kind of box that shows it.
 */
#include "app/version_check.h"

#include "app/ini_file.h"
#include "platform/codec.h"

namespace jidelna {

// A missing key takes the default given with it; the port and the passive flag stay text at this
// point.
UpdateServerSettings ReadUpdateServerSettings(const IniFile& ini) {
  UpdateServerSettings settings;
  settings.host = ini.ReadString("LogON", "FTP", "");
  settings.user = ini.ReadString("LogON", "FTPuser", "kalvio");
  settings.password = ini.ReadString("LogON", "FTPpassword", "");
  settings.port = ini.ReadString("LogON", "FTPport", "21");
  settings.passive = ini.ReadString("LogON", "FTPpassive", "True");
  return settings;
}

VersionCheckRequest MakeVersionCheckRequest(const UpdateServerSettings& settings) {
  VersionCheckRequest request;
  request.host = settings.host;
  request.port = settings.port;
  request.user = settings.user;
  request.password = settings.password;
  // Only the exact text "False" turns passive mode off; "false", "0" or an empty value all keep it
  // on.
  request.passive = settings.passive != "False";
  return request;
}

VersionCheckReport ReportVersionCheck(char result, const std::string& updateProgramPath) {
  switch (result) {
    case kNewVersionDownloaded:
      return {VersionCheckReport::Information,
              Utf8ToCp1250("Byla stažena nová verze programu Jidelna.\nInstalační program je uložen v souboru\n") +
                  updateProgramPath +
                  Utf8ToCp1250("\nUkončete program Jidelna a instalační program spusťte.")};
    case kConnectionFailed:
      return {VersionCheckReport::Stop, Utf8ToCp1250("Chyba připojení.")};
    case kNoNewVersion:
      return {VersionCheckReport::Information, Utf8ToCp1250("Není nová verze.")};
    default:
      // Any other result code gives a value-initialised report.
      return {};
  }
}

}  // namespace jidelna
