#pragma once
// The new-version check over FTP (libcurl): downloads the version file from the update server, compares
// its stamp with the date of the program's own file, writes verze.log, and downloads the update program
// when the server's version is newer. The downloaded program is only stored, never started.
#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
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

// All bits set: no address.
inline constexpr uint32_t kNoLocalAddress = 0xFFFFFFFFu;

// The computer's first IPv4 address (network byte order) of an interface that is up and is not the
// loopback, or kNoLocalAddress when there is none. The host name's own address would not do: on Linux it
// usually resolves to 127.0.1.1, which reaches no server.
uint32_t PrvniMistniAdresa();
// An address in network byte order as four decimal numbers joined by dots, without leading zeros.
std::string AdresaNaText(uint32_t address);

class FtpVersionChecker : public VersionChecker {
 public:
  // programFile: the program's own file, whose date is its version. A transfer gives up when the server
  // stays silent for timeoutSeconds. The FTP client binds to the address that localAddress gives (the
  // system picks one when it gives kNoLocalAddress).
  explicit FtpVersionChecker(std::filesystem::path programFile, long timeoutSeconds = 15,
                             std::function<uint32_t()> localAddress = PrvniMistniAdresa);

  // Downloads into the working directory; verze.log is written there as well.
  char KontrolaVerze(const VersionCheckRequest& request) override;

 private:
  std::filesystem::path programFile_;
  long timeoutSeconds_;
  std::function<uint32_t()> localAddress_;
};

}  // namespace jidelna
