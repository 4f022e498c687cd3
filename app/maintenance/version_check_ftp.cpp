/*
 * Implements the version check over FTP with libcurl. KontrolaVerze opens one FtpSession and
 * downloads the version file into the working directory. It then reads the server's stamp from
 * that copy and the program's stamp from the modification time of its own file, and writes both to
 * the log. Only when ServerVersionIsNewer holds does the same session download the update program.
 * Both stamps must use the same yyyy-mm-dd hh:mm:ss layout, because they are compared as digit
 * strings.
 */
#include "app/maintenance/version_check_ftp.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sys/stat.h>

#include <chrono>
#include <iterator>
#include <mutex>
#include <sstream>

#include "dbf/file_io.h"
#include "dbf/paths.h"
#include "platform/pause.h"
#include "platform/text_files.h"

namespace jidelna {

std::string VersionStamp(std::time_t moment) {
  std::tm local{};
  // A time that localtime_r cannot convert, or a text that strftime cannot fit into 32 bytes,
  // gives the empty stamp. ServerVersionIsNewer treats an empty program stamp as older than any
  // non-empty server stamp.
  if (!localtime_r(&moment, &local)) return {};
  char text[32];
  if (std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local) == 0) return {};
  return text;
}

std::string ProgramVersionStamp(const std::filesystem::path& programFile) {
  struct stat info {};
  if (::stat(programFile.c_str(), &info) != 0) return {};
  return VersionStamp(info.st_mtime);
}

std::string ServerVersionStamp(const std::string& versionFile) {
  std::istringstream lines(versionFile);
  std::string line;
  // The first line is read and thrown away; only the second is parsed. For example, the second
  // line "a\tb\t2013-05-01 10:20:30\tc" gives "2013-05-01 10:20:30".
  if (!std::getline(lines, line) || !std::getline(lines, line)) return {};
  // Drops the CR of a CR LF file so that it cannot end up in the stamp.
  if (!line.empty() && line.back() == '\r') line.pop_back();
  size_t start = 0;
  for (int field = 0; field < 2; ++field) {
    start = line.find('\t', start);
    if (start == std::string::npos) return {};
    ++start;
  }
  const size_t end = line.find('\t', start);
  std::string third = line.substr(start, end == std::string::npos ? std::string::npos : end - start);
  return third.substr(0, 19);
}

namespace {

std::string DigitsOfStamp(const std::string& stamp) {
  std::string digits;
  for (char c : stamp)
    if (c != ' ' && c != '-' && c != ':') digits += c;
  return digits;
}

}  // namespace

bool ServerVersionIsNewer(const std::string& serverStamp, const std::string& programStamp) {
  // Compares the digit strings as plain text. For example, "20130501102030" is greater than
  // "20130415080000" because its first differing digit is larger; when both strings have the same
  // length, this orders the stamps by time.
  return DigitsOfStamp(serverStamp) > DigitsOfStamp(programStamp);
}

std::string VersionLogText(const std::string& programStamp, const std::string& serverStamp) {
  return "Verze programu: " + programStamp + "\r\nVerze internet: " + serverStamp + "\r\n";
}

uint32_t PrvniMistniAdresa() {
  ifaddrs* interfaces = nullptr;
  if (::getifaddrs(&interfaces) != 0) return kNoLocalAddress;
  uint32_t address = kNoLocalAddress;
  for (const ifaddrs* i = interfaces; i; i = i->ifa_next) {
    if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET) continue;
    // Skips interfaces that are down or flagged loopback, and also any 127.x.x.x address on
    // another interface.
    if (!(i->ifa_flags & IFF_UP) || (i->ifa_flags & IFF_LOOPBACK)) continue;
    const uint32_t candidate = reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr;
    if ((ntohl(candidate) >> 24) == 127) continue;
    address = candidate;
    break;
  }
  ::freeifaddrs(interfaces);
  return address;
}

std::string AdresaNaText(uint32_t address) {
  const uint32_t host = ntohl(address);
  return std::to_string(host >> 24) + "." + std::to_string((host >> 16) & 0xFF) + "." +
         std::to_string((host >> 8) & 0xFF) + "." + std::to_string(host & 0xFF);
}

namespace {

void InitCurlOnce() {
  static std::once_flag once;
  // curl_global_init must run once, before any easy handle is created; call_once also covers two
  // first calls made at the same time.
  std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Where a transfer writes; a failed write stops the transfer.
struct Sink {
  File* out = nullptr;
  bool failed = false;
};

size_t WriteToSink(char* data, size_t size, size_t count, void* user) {
  auto* sink = static_cast<Sink*>(user);
  const int64_t bytes = static_cast<int64_t>(size * count);
  if (sink->out->Write(data, bytes) != bytes) {
    sink->failed = true;
    // Returning a count other than size x count makes libcurl abort the transfer with a write
    // error, so Download reports a failure.
    return 0;
  }
  return size * count;
}

// Keeps the windows alive while a transfer waits, a few times a second at most.
int KeepWindowsAlive(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  auto* last = static_cast<std::chrono::steady_clock::time_point*>(user);
  const auto now = std::chrono::steady_clock::now();
  // Calls ProcessMessages at most once per 50 ms. Returning 0 lets the transfer go on.
  if (now - *last >= std::chrono::milliseconds(50)) {
    *last = now;
    ProcessMessages();
  }
  return 0;
}

// One login to the update server; the files are fetched over the same connection, and freeing the
// session ends it.
class FtpSession {
 public:
  FtpSession(const VersionCheckRequest& request, long timeoutSeconds, uint32_t localAddress)
      : request_(request) {
    InitCurlOnce();
    curl_ = curl_easy_init();
    url_ = curl_url();
    // The host and port go into their own parts of the address, so no setting can change its path.
    ok_ = curl_ && url_ && curl_url_set(url_, CURLUPART_SCHEME, "ftp", 0) == CURLUE_OK &&
          !request.host.empty() && curl_url_set(url_, CURLUPART_HOST, request.host.c_str(), 0) == CURLUE_OK &&
          curl_url_set(url_, CURLUPART_PORT, request.port.c_str(), 0) == CURLUE_OK;
    if (!ok_) return;
    curl_easy_setopt(curl_, CURLOPT_PROTOCOLS_STR, "ftp");
    curl_easy_setopt(curl_, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl_, CURLOPT_USERNAME, request.user.c_str());
    curl_easy_setopt(curl_, CURLOPT_PASSWORD, request.password.c_str());
    // Changes to the remote folder with a single CWD of the whole path before the transfer.
    curl_easy_setopt(curl_, CURLOPT_FTP_FILEMETHOD, static_cast<long>(CURLFTPMETHOD_SINGLECWD));
    // Control and data connections leave from the computer's own address.
    if (localAddress != kNoLocalAddress) {
      // The "host!" prefix tells libcurl that the value is a host address to bind to, not an
      // interface name.
      interface_ = "host!" + AdresaNaText(localAddress);
      curl_easy_setopt(curl_, CURLOPT_INTERFACE, interface_.c_str());
    }
    // Active mode lets the system pick the local address, as for the control connection.
    if (!request.passive) curl_easy_setopt(curl_, CURLOPT_FTPPORT, "-");
    curl_easy_setopt(curl_, CURLOPT_CONNECTTIMEOUT, timeoutSeconds);
    curl_easy_setopt(curl_, CURLOPT_SERVER_RESPONSE_TIMEOUT, timeoutSeconds);
    curl_easy_setopt(curl_, CURLOPT_ACCEPTTIMEOUT_MS, timeoutSeconds * 1000);
    // Together with the low-speed time, this aborts a transfer that stays below 1 byte per second
    // for timeoutSeconds, so a silent server ends the transfer.
    curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_LIMIT, 1L);
    curl_easy_setopt(curl_, CURLOPT_LOW_SPEED_TIME, timeoutSeconds);
    curl_easy_setopt(curl_, CURLOPT_WRITEFUNCTION, WriteToSink);
    // Progress must be switched on, or libcurl never calls the progress callback.
    curl_easy_setopt(curl_, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl_, CURLOPT_XFERINFOFUNCTION, KeepWindowsAlive);
    curl_easy_setopt(curl_, CURLOPT_XFERINFODATA, &lastAlive_);
  }
  ~FtpSession() {
    if (curl_) curl_easy_cleanup(curl_);
    if (url_) curl_url_cleanup(url_);
  }
  FtpSession(const FtpSession&) = delete;
  FtpSession& operator=(const FtpSession&) = delete;

  // Downloads the remote folder's file `name` (binary) into the file of the same name in the working
  // directory. The local file is replaced only by a whole download.
  bool Download(const std::string& name) {
    if (!ok_ || !IsPlainFileName(name)) return false;
    std::string path = "/";
    if (!request_.remoteFolder.empty()) path += request_.remoteFolder + "/";
    path += name;
    // CURLU_URLENCODE percent-encodes any characters of the path that a URL cannot carry as they
    // are.
    if (curl_url_set(url_, CURLUPART_PATH, path.c_str(), CURLU_URLENCODE) != CURLUE_OK) return false;
    curl_easy_setopt(curl_, CURLOPT_CURLU, url_);
    return RewriteFile(LocalPath(name).string(), [&](File& out) {
      Sink sink{&out};
      curl_easy_setopt(curl_, CURLOPT_WRITEDATA, &sink);
      const CURLcode result = curl_easy_perform(curl_);
      // The sink lives only inside this lambda, so the handle must not keep its address after the
      // transfer.
      curl_easy_setopt(curl_, CURLOPT_WRITEDATA, nullptr);
      return result == CURLE_OK && !sink.failed;
    });
  }

 private:
  const VersionCheckRequest& request_;
  std::string interface_;
  CURL* curl_ = nullptr;
  CURLU* url_ = nullptr;
  bool ok_ = false;
  std::chrono::steady_clock::time_point lastAlive_ = std::chrono::steady_clock::now();
};

std::string ReadWholeFile(const std::filesystem::path& path) { return ReadFileBytes(path).value_or(""); }

}  // namespace

FtpVersionChecker::FtpVersionChecker(std::filesystem::path programFile, long timeoutSeconds,
                                     std::function<uint32_t()> localAddress)
    : programFile_(std::move(programFile)), timeoutSeconds_(timeoutSeconds), localAddress_(std::move(localAddress)) {}

char FtpVersionChecker::KontrolaVerze(const VersionCheckRequest& request) {
  // Without a localAddress function, the system chooses the local address.
  FtpSession session(request, timeoutSeconds_, localAddress_ ? localAddress_() : kNoLocalAddress);
  // If the first download fails, including when the session could not be set up, the result is
  // 'E'.
  if (!session.Download(request.versionFile)) return kConnectionFailed;

  // Reads the downloaded copy on disk. A copy that cannot be read gives the empty server stamp,
  // which is never newer.
  const std::string serverStamp = ServerVersionStamp(ReadWholeFile(LocalPath(request.versionFile)));
  const std::string programStamp = ProgramVersionStamp(programFile_);
  const std::string log = VersionLogText(programStamp, serverStamp);
  // The log only helps to tell what was compared; the check's result does not depend on it.
  RewriteFile(LocalPath(kVersionLogFile).string(), [&](File& out) {
    return out.Write(log.data(), static_cast<int64_t>(log.size())) == static_cast<int64_t>(log.size());
  });

  if (!ServerVersionIsNewer(serverStamp, programStamp)) return kNoNewVersion;
  // The update program is fetched over the same login; if that download fails, the result is also
  // 'E'.
  return session.Download(request.updateFile) ? kNewVersionDownloaded : kConnectionFailed;
}

}  // namespace jidelna
