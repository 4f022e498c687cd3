// The new-version check against a real FTP server (pyftpdlib on 127.0.0.1): the stamps compared, the
// files downloaded into the program's folder, verze.log, and the failures that give "E".
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>

#include "app/settings/settings.h"
#include "app/main_window/tform1.h"
#include "app/maintenance/version_check.h"
#include "app/maintenance/version_check_ftp.h"
#include "platform/codec.h"
#include "platform/qt/scripted_messages.h"
#include "tests/ftp/ftp_server.h"
#include "tools/lib/installation.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;
using testing_ftp::FtpServer;

// The credentials the server is started with. The failure cases also check that the password never
// reaches verze.log.
constexpr const char* kUser = "skola";
constexpr const char* kPassword = "tajne-heslo";

// tm_isdst = -1 lets mktime decide daylight saving, so the result is the given wall-clock time in
// the local zone, the form in which the program stamp is written.
std::time_t LocalTime(int year, int month, int day, int hour, int minute, int second) {
  std::tm t{};
  t.tm_year = year - 1900;
  t.tm_mon = month - 1;
  t.tm_mday = day;
  t.tm_hour = hour;
  t.tm_min = minute;
  t.tm_sec = second;
  t.tm_isdst = -1;
  return std::mktime(&t);
}

void SetFileTime(const fs::path& path, std::time_t moment) {
  timespec times[2] = {{moment, 0}, {moment, 0}};
  // Fails the current test if the time cannot be set, since the compared stamps depend on it.
  ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, 0), 0);
}

std::string ReadFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteFile(const fs::path& path, const std::string& bytes) {
  // Creates missing folders first, so files can go straight into the server's folder tree.
  if (path.has_parent_path()) fs::create_directories(path.parent_path());
  std::ofstream(path, std::ios::binary) << bytes;
}

// Bytes that an ASCII transfer would change: line ends, NULs and high bytes.
std::string UpdateProgramBytes() {
  // 7919 is odd and so shares no factor with 256. Every run of 256 consecutive i therefore gives
  // each byte value once, NUL, CR and LF among them, over 300006 bytes in all.
  std::string bytes = "MZ\r\n\n\r";
  for (unsigned i = 0; i < 300000; ++i) bytes += static_cast<char>((i * 7919u) % 256);
  return bytes;
}

class VersionCheckFtpTest : public ::testing::Test {
 protected:
  // One server serves the whole suite. home_ and server_ are created here and freed in
  // TearDownTestSuite, the server before its home folder is removed, and the server is given the
  // Peers path for its clients' addresses.
  static void SetUpTestSuite() {
    home_ = new fs::path(fs::temp_directory_path() / ("ftp_home_" + std::to_string(::getpid())));
    fs::remove_all(*home_);
    fs::create_directories(*home_ / "kalvio" / "duzuruv");
    server_ = new FtpServer(*home_, kUser, kPassword, Peers());
  }
  static void TearDownTestSuite() {
    delete server_;
    server_ = nullptr;
    fs::remove_all(*home_);
    fs::remove(Peers());
    delete home_;
  }
  // The addresses the server's clients came from.
  static fs::path Peers() { return fs::temp_directory_path() / ("ftp_peers_" + std::to_string(::getpid())); }

  void SetUp() override {
    previous_ = fs::current_path();
    folder_ = fs::temp_directory_path() /
              ("version_check_" + std::to_string(::getpid()) + "_" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
    fs::current_path(folder_);
    program_ = folder_ / "jidelna";
    // The program file's modification time is the program's version stamp, here 2013-05-20
    // 14:32:09, which verze.log shows as Verze programu.
    WriteFile(program_, "program");
    SetFileTime(program_, LocalTime(2013, 5, 20, 14, 32, 9));
    // The remote files are removed so one test's version file or update program never reaches the
    // next.
    for (const char* name : {"setupjid.ver", "setupjid.exe"}) fs::remove(Remote() / name);
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(folder_);
  }

  static fs::path Remote() { return *home_ / "kalvio" / "duzuruv"; }
  static void PutVersionFile(const std::string& contents) { WriteFile(Remote() / "setupjid.ver", contents); }
  static void PutVersionStamp(const std::string& stamp) {
    // The first line is ignored; the stamp is the third tab-separated field of the second line.
    PutVersionFile("Jidelna\tverze\t2000-01-01 00:00:00\r\nsetupjid.exe\t1834112\t" + stamp + "\tpozn\r\n");
  }
  static void PutUpdateProgram() { WriteFile(Remote() / "setupjid.exe", UpdateProgramBytes()); }

  // The remote folder, version file and passive flag keep the request's defaults, which single
  // cases change.
  VersionCheckRequest Request() const {
    VersionCheckRequest request;
    request.host = "127.0.0.1";
    request.port = std::to_string(server_->Port());
    request.user = kUser;
    request.password = kPassword;
    return request;
  }
  // Every check leaves from the loopback, as the server listens there.
  char Check(const VersionCheckRequest& request, uint32_t localAddress = Loopback()) {
    // The second argument is the time-out (the silent-server test uses 1). The lambda gives the
    // local address the client binds to.
    return FtpVersionChecker(program_, 15, [localAddress] { return localAddress; }).KontrolaVerze(request);
  }
  static uint32_t Loopback() { return htonl(INADDR_LOOPBACK); }

  static fs::path* home_;
  static FtpServer* server_;
  fs::path previous_;
  fs::path folder_;
  fs::path program_;
};

fs::path* VersionCheckFtpTest::home_ = nullptr;
FtpServer* VersionCheckFtpTest::server_ = nullptr;

TEST_F(VersionCheckFtpTest, NewerStampDownloadsTheWholeUpdateProgram) {
  // One second after the program stamp is newer; the same second and earlier are not. Only the
  // first 19 characters of the server stamp are compared and logged, so the trailing ".5 beta" is
  // dropped.
  struct {
    const char* serverStamp;
    bool passive;
    char result;
  } cases[] = {
      {"2013-05-20 14:32:10", true, kNewVersionDownloaded},
      {"2013-05-20 14:32:10", false, kNewVersionDownloaded},  // active mode
      {"2013-05-20 14:32:09", true, kNoNewVersion},
      {"2012-12-31 23:59:59", true, kNoNewVersion},
      {"2013-05-20 14:32:10.5 beta", true, kNewVersionDownloaded},  // only 19 characters count
  };
  PutUpdateProgram();
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.serverStamp) + (c.passive ? " passive" : " active"));
    // Removes the previous case's download so that a case which downloads nothing can check that
    // the file is absent.
    fs::remove("setupjid.exe");
    PutVersionStamp(c.serverStamp);
    VersionCheckRequest request = Request();
    request.passive = c.passive;
    EXPECT_EQ(Check(request), c.result);
    // Byte equality, CR LF line ends included, shows the version file came over without change.
    EXPECT_EQ(ReadFile("setupjid.ver"), ReadFile(Remote() / "setupjid.ver"));
    EXPECT_EQ(ReadFile("verze.log"), "Verze programu: 2013-05-20 14:32:09\r\nVerze internet: " +
                                         std::string(c.serverStamp).substr(0, 19) + "\r\n");
    if (c.result == kNewVersionDownloaded) {
      // EXPECT_TRUE instead of EXPECT_EQ keeps a failure from printing both 300 kB strings.
      EXPECT_TRUE(ReadFile("setupjid.exe") == UpdateProgramBytes());  // not printed: 300 kB
    } else {
      EXPECT_FALSE(fs::exists("setupjid.exe"));
    }
    // Nothing but the three files; no temporary file is left.
    int files = 0;
    // Everything but the program file counts: setupjid.ver and verze.log, plus setupjid.exe when
    // downloaded, giving 3 or 2.
    for (const auto& entry : fs::directory_iterator(".")) files += entry.path().filename() != program_.filename() ? 1 : 0;
    EXPECT_EQ(files, c.result == kNewVersionDownloaded ? 3 : 2);
  }
}

TEST_F(VersionCheckFtpTest, VersionFileWithoutStampIsNotNewer) {
  // logged is what verze.log shows as the server stamp. It is empty when the second line has no
  // third field or there is no second line. With LF line ends the third field is still found, and
  // 2001 is older than the program stamp.
  struct {
    const char* contents;
    const char* logged;
  } cases[] = {
      {"Jidelna\t\t2099-01-01 00:00:00\r\n", ""},                    // the first line alone is ignored
      {"Jidelna\r\nsetupjid.exe\t1834112\r\n", ""},                    // no third field
      {"", ""},                                                        // empty file
      {"x\nsetupjid.exe\t1\t2001-02-03 04:05:06\n", "2001-02-03 04:05:06"},  // LF line ends
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.contents);
    PutVersionFile(c.contents);
    EXPECT_EQ(Check(Request()), kNoNewVersion);
    EXPECT_EQ(ReadFile("verze.log"),
              "Verze programu: 2013-05-20 14:32:09\r\nVerze internet: " + std::string(c.logged) + "\r\n");
  }
}

TEST_F(VersionCheckFtpTest, FailuresGiveELeaveEarlierFilesWholeAndNeverLogThePassword) {
  PutVersionStamp("2013-05-20 14:32:10");
  // Each case plants an earlier update and log, and a failure must leave the update untouched. The
  // version file arrived only when the update program was missing, so only then is the log
  // rewritten.
  struct {
    const char* what;
    void (*change)(VersionCheckRequest&);
    bool updateOnServer;
    bool logWritten;
  } cases[] = {
      {"wrong password", [](VersionCheckRequest& r) { r.password = "spatne"; }, true, false},
      {"unknown user", [](VersionCheckRequest& r) { r.user = "nikdo"; }, true, false},
      {"server down", [](VersionCheckRequest& r) { r.port = std::to_string(testing_ftp::UnusedPort()); }, true, false},
      {"no version file", [](VersionCheckRequest& r) { r.versionFile = "chybi.ver"; }, true, false},
      {"other folder", [](VersionCheckRequest& r) { r.remoteFolder = "kalvio/jinde"; }, true, false},
      {"port not a number", [](VersionCheckRequest& r) { r.port = "21x"; }, true, false},
      {"no host", [](VersionCheckRequest& r) { r.host.clear(); }, true, false},
      {"host with a path", [](VersionCheckRequest& r) { r.host = "127.0.0.1/kalvio"; }, true, false},
      {"update program missing", [](VersionCheckRequest&) {}, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(Remote() / "setupjid.exe");
    if (c.updateOnServer) PutUpdateProgram();
    WriteFile("setupjid.exe", "earlier update");
    WriteFile("verze.log", "earlier log");
    VersionCheckRequest request = Request();
    c.change(request);
    EXPECT_EQ(Check(request), kConnectionFailed);
    EXPECT_EQ(ReadFile("setupjid.exe"), "earlier update");
    const std::string log = ReadFile("verze.log");
    EXPECT_EQ(log != "earlier log", c.logWritten);
    EXPECT_EQ(log.find(kPassword), std::string::npos);
    int files = 0;
    for (const auto& entry : fs::directory_iterator(".")) files += entry.path().filename() != program_.filename() ? 1 : 0;
    EXPECT_EQ(files, c.logWritten ? 3 : 2);  // the version file, when it came, and no temporary file
    // The version file is removed so the next case's file count starts again from two.
    fs::remove("setupjid.ver");
  }
}

// A server that takes the connection and never greets: the check gives up after its time-out.
TEST_F(VersionCheckFtpTest, SilentServerGivesE) {
  // A listening socket that never accepts: the connection completes in the backlog, but no
  // greeting is ever sent.
  const int silent = ::socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // Port 0 in the zeroed address lets the system pick a free port; getsockname reads back the one
  // it picked.
  ASSERT_EQ(::bind(silent, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ASSERT_EQ(::listen(silent, 1), 0);
  ASSERT_EQ(::getsockname(silent, reinterpret_cast<sockaddr*>(&address), &length), 0);
  VersionCheckRequest request = Request();
  request.port = std::to_string(ntohs(address.sin_port));
  // A time-out of 1 keeps the wait short.
  EXPECT_EQ(FtpVersionChecker(program_, 1, Loopback).KontrolaVerze(request), kConnectionFailed);
  ::close(silent);
  // The version file never came, so no log was written.
  EXPECT_FALSE(fs::exists("verze.log"));
}

// The FTP client binds to the local address it is given; without one the system picks it.
TEST_F(VersionCheckFtpTest, TheClientLeavesFromTheComputersOwnAddress) {
  PutVersionStamp("2012-12-31 23:59:59");
  struct Case {
    const char* address;
    char result;
    const char* peer;  // as the server saw the client; nullptr: it never connected
  } cases[] = {
      {"127.0.0.2", kNoNewVersion, "127.0.0.2"},
      {nullptr, kNoNewVersion, "127.0.0.1"},
      {"203.0.113.77", kConnectionFailed, nullptr},  // not an address of this computer: nothing leaves
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address ? c.address : "none");
    fs::remove(Peers());
    // With kNoLocalAddress the system picks the client's address, here the loopback the server
    // listens on.
    const uint32_t address = c.address ? ::inet_addr(c.address) : kNoLocalAddress;
    EXPECT_EQ(Check(Request(), address), c.result);
    // ReadFile gives an empty string when no client connected, because fs::remove cleared the
    // Peers file before the check.
    const std::string peers = ReadFile(Peers());
    EXPECT_EQ(peers, c.peer ? std::string(c.peer) + "\n" : "");
  }
}

TEST(LocalAddress, FirstAddressOfThisComputerAndItsText) {
  EXPECT_EQ(AdresaNaText(::inet_addr("192.0.2.7")), "192.0.2.7");
  EXPECT_EQ(AdresaNaText(::inet_addr("10.0.100.1")), "10.0.100.1");
  // Addresses are in network byte order, as inet_addr gives them; kNoLocalAddress prints as all
  // ones.
  EXPECT_EQ(AdresaNaText(0), "0.0.0.0");
  EXPECT_EQ(AdresaNaText(kNoLocalAddress), "255.255.255.255");

  // The first address is one of this computer's, never the loopback: a socket binds to it (nothing is sent).
  const uint32_t first = PrvniMistniAdresa();
  if (first == kNoLocalAddress) GTEST_SKIP() << "this computer has no address but the loopback";
  // The top octet in host order; 127 is the loopback network.
  EXPECT_NE(ntohl(first) >> 24, 127u) << AdresaNaText(first);
  const int probe = ::socket(AF_INET, SOCK_DGRAM, 0);
  sockaddr_in local{};
  local.sin_family = AF_INET;
  local.sin_addr.s_addr = first;
  // Binding succeeds only for an address of this computer, and the datagram socket sends nothing.
  EXPECT_EQ(::bind(probe, reinterpret_cast<sockaddr*>(&local), sizeof local), 0) << AdresaNaText(first);
  ::close(probe);
}

TEST(VersionStamps, ProgramStampIsLocalTimeWithTwoDigitHours) {
  EXPECT_EQ(VersionStamp(LocalTime(2013, 5, 20, 14, 32, 9)), "2013-05-20 14:32:09");
  EXPECT_EQ(VersionStamp(LocalTime(2009, 1, 2, 3, 4, 5)), "2009-01-02 03:04:05");
  // A program file that does not exist gives an empty stamp.
  EXPECT_EQ(ProgramVersionStamp("no such program file"), "");
}

TEST(VersionStamps, OnlyALaterServerStampIsNewer) {
  // One second later is newer. The same second, an earlier day across midnight and an empty server
  // stamp are not.
  EXPECT_TRUE(ServerVersionIsNewer("2013-05-20 14:32:10", "2013-05-20 14:32:09"));
  EXPECT_FALSE(ServerVersionIsNewer("2013-05-20 14:32:10", "2013-05-20 14:32:10"));
  EXPECT_FALSE(ServerVersionIsNewer("2013-05-19 23:59:59", "2013-05-20 00:00:00"));
  EXPECT_FALSE(ServerVersionIsNewer("", "2013-05-20 14:32:10"));
}

// Through the menu item, with the checker the program entry installs.
TEST_F(VersionCheckFtpTest, MenuItemReportsNoNewVersion) {
  // MakeInstallation writes the settings file, and the FTP port, user and password go into its
  // LogON section. The stamp on the server equals the program's, so no download follows.
  MakeInstallation(folder_);
  IniFile ini = OpenSettings();
  ini.WriteString("LogON", "FTPport", std::to_string(server_->Port()));
  ini.WriteString("LogON", "FTPuser", kUser);
  ini.WriteString("LogON", "FTPpassword", kPassword);
  ini.UpdateFile();
  PutVersionStamp("2013-05-20 14:32:09");
  ScriptedMessages messages;
  TForm1 form;
  Form1 = &form;
  form.show();
  // Replaces the program's checker with one that binds to the loopback and reads the stamp of this
  // test's program file.
  form.SetVersionChecker(std::make_unique<FtpVersionChecker>(program_, 15, Loopback));
  form.MenuItem("Kontrolanovverze1")->trigger();
  // Form1 is cleared before the form on the stack is destroyed.
  Form1 = nullptr;
  // The single message is compared in CP1250.
  EXPECT_EQ(messages.Texts(), std::vector<std::string>{Utf8ToCp1250("Není nová verze.")});
  EXPECT_TRUE(fs::exists("verze.log"));
}

}  // namespace
}  // namespace jidelna
