// Another account on the computer watches the program's folders and opens every file the instant it appears,
// hoping to read through its descriptor what the program writes into the file afterwards (passwords in the
// settings, the diners' data in the backup). It must never hold a descriptor to a file it could not read
// once the file is finished.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <sys/fsuid.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "app/maintenance/backup.h"
#include "app/settings/ini_file.h"
#include "dbf/file_io.h"
#include "platform/codec.h"
#include "platform/text_files.h"
#include "tools/lib/installation.h"

namespace jidelna {
namespace {

namespace fs = std::filesystem;

constexpr const char* kSecret = "tajne-heslo-806319";

// What the watcher got: the file's path, its descriptor (-1 when the open was refused) and its mode then.
struct Grab {
  fs::path path;
  int fd = -1;
  mode_t mode = 0;
};

// The watching account. Run as root, its thread takes the file-system identity of an account that is
// neither the files' owner nor in their group; otherwise it can only compare modes.
class Watcher {
 public:
  static constexpr uid_t kOtherAccount = 54321;

  explicit Watcher(const std::vector<fs::path>& folders) : inotify_(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
    for (const fs::path& folder : folders) folders_[::inotify_add_watch(inotify_, folder.c_str(), IN_CREATE)] = folder;
    thread_ = std::thread([this] { Run(); });
  }
  ~Watcher() {
    Stop();
    for (const Grab& g : grabs_)
      if (g.fd >= 0) ::close(g.fd);
    ::close(inotify_);
  }

  static bool AsOtherAccount() { return ::geteuid() == 0; }

  // Returns once the watcher has tried to open `path` (with a generous ceiling for a busy machine).
  void WaitFor(const std::string& path) {
    std::unique_lock<std::mutex> lock(mutex_);
    seenChanged_.wait_for(lock, std::chrono::seconds(60), [&] { return seen_.count(path) > 0; });
  }

  std::vector<Grab> Stop() {
    stop_ = true;
    if (thread_.joinable()) thread_.join();
    return grabs_;
  }

 private:
  void Run() {
    if (AsOtherAccount()) {
      ::setfsgid(kOtherAccount);
      ::setfsuid(kOtherAccount);
    }
    alignas(inotify_event) char buffer[64 * 1024];
    while (!stop_) {
      pollfd p{inotify_, POLLIN, 0};
      if (::poll(&p, 1, 20) <= 0) continue;
      const ssize_t n = ::read(inotify_, buffer, sizeof buffer);
      for (ssize_t at = 0; n > 0 && at < n;) {
        const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
        at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
        if (event->len == 0 || (event->mask & IN_ISDIR)) continue;
        Grab g;
        g.path = folders_[event->wd] / event->name;
        g.fd = ::open(g.path.c_str(), O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC);
        struct stat st {};
        if (g.fd >= 0 && ::fstat(g.fd, &st) == 0) g.mode = st.st_mode & 07777;
        std::lock_guard<std::mutex> lock(mutex_);
        grabs_.push_back(g);
        seen_.insert(g.path.lexically_normal().string());
        seenChanged_.notify_all();
      }
    }
  }

  int inotify_;
  std::map<int, fs::path> folders_;
  std::thread thread_;
  std::atomic<bool> stop_{false};
  std::mutex mutex_;
  std::condition_variable seenChanged_;
  std::set<std::string> seen_;
  std::vector<Grab> grabs_;
};

// The file system of the program, made to stop right after it creates a file until the watcher has had its
// go at it: the worst moment, every time.
class WatchedFileSystem : public ForwardingFileSystem {
 public:
  explicit WatchedFileSystem(Watcher& watcher) : watcher_(watcher) {}
  std::unique_ptr<File> Open(const std::string& path, FileAccess access, FileLock lock,
                             FileOpenStatus& status) override {
    const bool isNew = access == FileAccess::Create && !Exists(path);
    auto file = PosixFileSystem().Open(path, access, lock, status);
    if (file && isNew) watcher_.WaitFor(fs::absolute(path).lexically_normal().string());
    return file;
  }
  std::unique_ptr<File> CreateNew(const std::string& path, unsigned mode, FileLock lock,
                                  FileOpenStatus& status) override {
    auto file = PosixFileSystem().CreateNew(path, mode, lock, status);
    if (file) watcher_.WaitFor(fs::absolute(path).lexically_normal().string());
    return file;
  }

 private:
  Watcher& watcher_;
};

std::string ReadThrough(int fd) {
  std::string bytes;
  char buffer[65536];
  for (off_t at = 0;;) {
    const ssize_t n = ::pread(fd, buffer, sizeof buffer, at);
    if (n <= 0) return bytes;
    bytes.append(buffer, static_cast<size_t>(n));
    at += n;
  }
}

// The file a temporary one becomes: "<name>.tmp<digits>" is renamed to "<name>".
fs::path FinalName(const fs::path& path) {
  static const std::regex temporary(R"((.*)\.tmp[0-9]+)");
  std::smatch match;
  const std::string text = path.string();
  return std::regex_match(text, match, temporary) ? fs::path(match[1].str()) : path;
}

class PrivateFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    previous_ = fs::current_path();
    program_ = fs::temp_directory_path() / ("jidelna-private-" + std::to_string(::getpid()));
    fs::remove_all(program_);
    MakeInstallation(program_);
    fs::current_path(program_);
    for (const char* folder : {"copy", "zaloha", "c"}) fs::create_directories(folder);
    // A password in the settings and a diner's address in a table, both the office's alone.
    IniFile ini("jidelna.ini");
    ini.WriteString("LogON", "FTPpassword", kSecret);
    ini.UpdateFile();
    fs::permissions("jidelna.ini", fs::perms(0600));
    ASSERT_TRUE(WriteTextLines("data20082009/pomzaci.dbf", {kSecret}));
    fs::permissions("data20082009/pomzaci.dbf", fs::perms(0600));
  }
  void TearDown() override {
    fs::current_path(previous_);
    fs::remove_all(program_);
  }

  fs::path previous_, program_;
};

TEST_F(PrivateFilesTest, AWatcherNeverHoldsAFileItCouldNotReadWhenFinished) {
  const struct {
    const char* what;
    std::function<void()> write;
  } writers[] = {
      {"the settings rewritten",
       [] {
         IniFile ini("jidelna.ini");
         ini.WriteString("WebDB", "Password", kSecret);
         ini.UpdateFile();
       }},
      {"the settings made anew",
       [] {
         fs::remove("jidelna.ini");
         IniFile ini("jidelna.ini");
         ini.WriteString("LogON", "FTPpassword", kSecret);
         ini.UpdateFile();
       }},
      {"the backup",
       [] {
         const BackupResult result = ZalohujData("zaloha", "data20082009\\", EncodeDate(2013, 3, 5));
         EXPECT_TRUE(result.ok) << Cp1250ToUtf8(result.error);
       }},
      {"a new log", [] { EXPECT_TRUE(AppendTextLines("c/terminal.log", {kSecret})); }},
  };
  for (const auto& w : writers) {
    SCOPED_TRACE(w.what);
    std::vector<Grab> grabs;
    {
      Watcher watcher({program_, program_ / "data20082009", program_ / "copy", program_ / "zaloha", program_ / "c"});
      WatchedFileSystem watched(watcher);
      ScopedFileSystem scope(watched);
      w.write();
      grabs = watcher.Stop();
      for (const Grab& g : grabs) {
        SCOPED_TRACE(g.path.string());
        struct stat finished {};  // a file that is gone reads as one nobody may read
        ::stat(FinalName(g.path).c_str(), &finished);
        if (g.fd < 0) continue;
        EXPECT_EQ(g.mode & 077 & ~finished.st_mode, 0u)
            << std::oct << "0" << g.mode << " when opened, 0" << (finished.st_mode & 07777) << " when finished";
        if (Watcher::AsOtherAccount() && !(finished.st_mode & S_IROTH)) {
          EXPECT_EQ(ReadThrough(g.fd).find(kSecret), std::string::npos) << "read through an early descriptor";
        }
      }
    }
  }
}

}  // namespace
}  // namespace jidelna
