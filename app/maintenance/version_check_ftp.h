#pragma once
// The new-version check over FTP (libcurl): downloads the version file from the update server, compares
// its stamp with the date of the program's own file, writes verze.log, and downloads the update program
// when the server's version is newer. The downloaded program is only stored, never started.
#include <ctime>
#include <filesystem>
#include <string>

#include "app/maintenance/version_check.h"

namespace jidelna {

inline constexpr const char* kVersionLogFile = "verze.log";

// "yyyy-mm-dd hh:mm:ss" of a moment in local time.
std::string VersionStamp(std::time_t moment);
// The program's stamp: the local modification time of `programFile`; empty when it cannot be read.
std::string ProgramVersionStamp(const std::filesystem::path& programFile);
// The server's stamp: the first 19 characters of the third TAB-separated field of the second line of the
// version file; empty when the file has no such line or field.
std::string ServerVersionStamp(const std::string& versionFile);
// True when the server's stamp, without blanks, "-" and ":", is greater as text than the program's.
bool ServerVersionIsNewer(const std::string& serverStamp, const std::string& programStamp);
// The two lines of verze.log, CR LF after each.
std::string VersionLogText(const std::string& programStamp, const std::string& serverStamp);

class FtpVersionChecker : public VersionChecker {
 public:
  // programFile: the program's own file, whose date is its version. A transfer gives up when the server
  // stays silent for timeoutSeconds.
  explicit FtpVersionChecker(std::filesystem::path programFile, long timeoutSeconds = 15);

  // Downloads into the working directory; verze.log is written there as well.
  char KontrolaVerze(const VersionCheckRequest& request) override;

 private:
  std::filesystem::path programFile_;
  long timeoutSeconds_;
};

}  // namespace jidelna
