#pragma once
// The new-version check: the menu item reads the update server's settings, runs the check through this
// interface (the FTP side implements it) and tells the user the one-letter result.
#include <string>

namespace jidelna {

// What the check is given, in the program's words (all texts cp1250).
struct VersionCheckRequest {
  std::string host;
  std::string port = "21";
  std::string user;
  std::string password;
  bool passive = true;
  std::string updateFile = "setupjid.exe";
  std::string versionFile = "setupjid.ver";
  std::string remoteFolder = "kalvio/duzuruv";
};

// Results of KontrolaVerze.
inline constexpr char kNewVersionDownloaded = 'A';
inline constexpr char kNoNewVersion = 'N';
inline constexpr char kConnectionFailed = 'E';

class VersionChecker {
 public:
  virtual ~VersionChecker() = default;
  // 'A': a newer version exists and the update program was downloaded into the working directory;
  // 'N': no newer version; 'E': the connection or a download failed. Network failures raise nothing.
  virtual char KontrolaVerze(const VersionCheckRequest& request) = 0;
};

namespace settings {
struct UpdateServer;
}
// The request for the update server named in the settings.
VersionCheckRequest MakeVersionCheckRequest(const settings::UpdateServer& server);

// What the user is told after the check; an empty text means no message.
struct VersionCheckReport {
  enum Icon { Information, Stop } icon = Information;
  std::string text;  // cp1250
};
// The downloaded update program is never started by the program itself: the user is told where it lies
// (updateProgramPath, cp1250) and installs it knowingly.
VersionCheckReport ReportVersionCheck(char result, const std::string& updateProgramPath);

}  // namespace jidelna
