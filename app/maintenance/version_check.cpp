/*
 * Turns the update server's settings into a check request, and the check's one-letter result into
 * the message shown to the user. Only the connection fields are copied, so the request keeps its
 * default file names and remote folder.
 */
#include "app/maintenance/version_check.h"

#include "app/settings/settings.h"
#include "platform/codec.h"

namespace jidelna {

VersionCheckRequest MakeVersionCheckRequest(const settings::UpdateServer& server) {
  VersionCheckRequest request;
  request.host = server.host;
  request.port = server.port;
  request.user = server.user;
  request.password = server.password;
  request.passive = server.passive;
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
    // Any other letter gives the empty report, which means no message is shown.
    default:
      return {};
  }
}

}  // namespace jidelna
