// One copy of the program per installation folder: a lock file in the folder decides, the local socket
// only raises the running window for a later start of the same user.
#include <QElapsedTimer>
#include <QLocalServer>
#include <QWidget>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/fsuid.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <string>

#include "platform/codec.h"
#include "platform/pause.h"
#include "platform/qt/single_instance.h"

namespace jidelna {

void PrintTo(SingleInstance::ClaimResult result, std::ostream* out) {
  using R = SingleInstance::ClaimResult;
  *out << (result == R::First ? "First" : result == R::Raised ? "Raised" : result == R::Running ? "Running" : "Unavailable");
}

namespace {

namespace fs = std::filesystem;

// Counts the knocks the first instance took.
struct Knocks {
  explicit Knocks(SingleInstance& instance) {
    QObject::connect(&instance, &SingleInstance::activationRequested, [this] { ++count; });
  }
  // Lets the first instance take the next knock; returns as soon as it did.
  bool WaitFor(int expected) {
    QElapsedTimer clock;
    clock.start();
    while (count < expected && clock.elapsed() < 60000) Pause(5);
    return count == expected;
  }
  int count = 0;
};

// Two installation folders and two temporary folders (a second TMPDIR, as another account or computer
// has), kept short: a socket's path has a limit of about a hundred bytes.
class SingleInstanceTest : public testing::Test {
 protected:
  void SetUp() override {
    root_ = fs::path("/tmp") / ("jg" + std::to_string(::getpid()) + "-" + std::to_string(++count_));
    fs::remove_all(root_);
    for (const char* name : {"a", "b", "t1", "t2"}) fs::create_directories(root_ / name);
    fs::permissions(root_ / "a", fs::perms(0755));
  }
  void TearDown() override { fs::remove_all(root_); }

  fs::path Folder(const char* name = "a") const { return root_ / name; }
  QString Temp(const char* name = "t1") const { return QString::fromStdString((root_ / name).string()); }
  static mode_t ModeOf(const fs::path& p) {
    struct stat st {};
    ::stat(p.c_str(), &st);
    return st.st_mode & 07777;
  }

  fs::path root_;
  static inline int count_ = 0;
};

using Claim = SingleInstance::ClaimResult;

TEST_F(SingleInstanceTest, ASecondStartOnTheFolderRaisesTheFirstAndEnds) {
  QWidget window;
  window.showMinimized();
  SingleInstance first(Folder(), Temp());
  first.SetWindow(&window);
  Knocks knocked(first);
  ASSERT_EQ(first.Claim(), Claim::First);
  EXPECT_EQ(ModeOf(Folder() / kInstanceLockFileName), 0600u) << "only the folder's owner may write it";

  SingleInstance second(Folder(), Temp());
  EXPECT_EQ(second.Claim(), Claim::Raised);
  ASSERT_TRUE(knocked.WaitFor(1));
  EXPECT_FALSE(window.isMinimized());
  EXPECT_TRUE(window.isVisible());

  SingleInstance third(Folder(), Temp());
  EXPECT_EQ(third.Claim(), Claim::Raised);
  EXPECT_TRUE(knocked.WaitFor(2));

  // Another installation folder runs a copy of its own.
  SingleInstance other(Folder("b"), Temp());
  EXPECT_EQ(other.Claim(), Claim::First);
}

// Another TMPDIR cannot reach the running copy's socket, just as another account or another computer on a
// shared folder cannot: the folder's lock still refuses it, and the user learns who runs the program.
TEST_F(SingleInstanceTest, ACopyThatCannotRaiseTheFirstIsToldWhoRunsIt) {
  {
    SingleInstance first(Folder(), Temp("t1"));
    ASSERT_EQ(first.Claim(), Claim::First);
    SingleInstance second(Folder(), Temp("t2"));
    EXPECT_EQ(second.Claim(), Claim::Running);
    const std::string message = Cp1250ToUtf8(second.RunningMessage());
    EXPECT_EQ(message.rfind("Program Jídelna už běží nad touto složkou (uživatel ", 0), 0u) << message;
    EXPECT_NE(message.find(", počítač "), std::string::npos) << message;
  }
  // The first copy ended: the folder is free again, and the lock file stays without harm.
  SingleInstance next(Folder(), Temp("t2"));
  EXPECT_EQ(next.Claim(), Claim::First);
  EXPECT_TRUE(fs::exists(Folder() / kInstanceLockFileName));
}

// A copy in another process, which is then killed: its lock goes with it.
TEST_F(SingleInstanceTest, ALockLeftByACrashedCopyDoesNotKeepTheProgramOut) {
  int ready[2];
  ASSERT_EQ(::pipe(ready), 0);
  const std::string lockFile = (Folder() / kInstanceLockFileName).string();
  const pid_t child = ::fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    // Only async-signal-safe calls in the child of a threaded process.
    const int fd = ::open(lockFile.c_str(), O_RDWR | O_CREAT, 0600);
    struct flock lock {};
    lock.l_type = F_WRLCK;
    lock.l_whence = SEEK_SET;
    const char holder[] = "ucetni\nkancelar2\n";
    const bool held = fd >= 0 && ::fcntl(fd, F_OFD_SETLK, &lock) == 0 &&
                      ::write(fd, holder, sizeof holder - 1) == static_cast<ssize_t>(sizeof holder - 1);
    [[maybe_unused]] const ssize_t told = ::write(ready[1], held ? "y" : "n", 1);
    for (;;) ::pause();
  }
  ::close(ready[1]);
  char held = 0;
  ASSERT_EQ(::read(ready[0], &held, 1), 1);
  ::close(ready[0]);
  ASSERT_EQ(held, 'y');

  {
    SingleInstance second(Folder(), Temp());
    EXPECT_EQ(second.Claim(), Claim::Running);
    EXPECT_NE(Cp1250ToUtf8(second.RunningMessage()).find("(uživatel ucetni, počítač kancelar2)"), std::string::npos)
        << Cp1250ToUtf8(second.RunningMessage());
  }
  ::kill(child, SIGKILL);
  ::waitpid(child, nullptr, 0);
  SingleInstance next(Folder(), Temp());
  EXPECT_EQ(next.Claim(), Claim::First);
}

// Whoever may write the folder may take the lock (accounts sharing a folder through its group), no one else.
TEST_F(SingleInstanceTest, TheLockFileIsWritableByThoseWhoMayWriteTheFolder) {
  const struct {
    mode_t folder;
    mode_t lock;
  } cases[] = {{0755, 0600}, {0700, 0600}, {0775, 0660}, {02770, 0660}, {0777, 0666}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << std::oct << c.folder);
    fs::remove_all(Folder("b"));
    fs::create_directories(Folder("b"));
    fs::permissions(Folder("b"), fs::perms(c.folder));
    SingleInstance guard(Folder("b"), Temp());
    ASSERT_EQ(guard.Claim(), Claim::First);
    EXPECT_EQ(ModeOf(Folder("b") / kInstanceLockFileName), c.lock) << std::oct << ModeOf(Folder("b") / kInstanceLockFileName);
  }
}

// A start that cannot open, lock or test the lock file cannot tell whether a copy runs: it does not start,
// and says which file stands in its way. Root may open any file, so a folder and a pipe under the name
// stand in for a file it may not open; a second account is played by this thread's file-system user.
TEST_F(SingleInstanceTest, AStartThatCannotUseTheLockFileRefusesAndNamesIt) {
  const fs::path lock = Folder() / kInstanceLockFileName;
  const struct {
    const char* name;
    bool asOtherAccount;
  } cases[] = {{"folder", false}, {"pipe", false}, {"file of another account", true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(lock);
    if (c.asOtherAccount) {
      if (::geteuid() != 0) continue;  // only root can play another account
      SingleInstance owner(Folder(), Temp());
      ASSERT_EQ(owner.Claim(), Claim::First);  // leaves the file, 0600, to the folder's owner
    } else if (std::string(c.name) == "folder") {
      fs::create_directories(lock / "inside");
    } else {
      ASSERT_EQ(::mkfifo(lock.c_str(), 0666), 0);
    }
    // As the program starts: in its folder, which the message names in full.
    const fs::path previous = fs::current_path();
    fs::current_path(Folder());
    SingleInstance guard(".", Temp("t2"));
    if (c.asOtherAccount) {
      ::setfsgid(12345);
      ::setfsuid(12345);
    }
    const Claim result = guard.Claim();
    if (c.asOtherAccount) {
      ::setfsuid(0);
      ::setfsgid(0);
    }
    EXPECT_EQ(result, Claim::Unavailable);
    const std::string message = Cp1250ToUtf8(guard.UnavailableMessage());
    EXPECT_EQ(message.rfind("Soubor " + lock.string() + " nelze otevřít ani zamknout", 0), 0u) << message;
    EXPECT_NE(message.find("Program se nespustí."), std::string::npos) << message;
    fs::current_path(previous);
  }
}

// A socket file of ours that nobody listens on (left by a crash) is replaced, and knocks work again.
TEST_F(SingleInstanceTest, AStaleSocketIsReplaced) {
  SingleInstance first(Folder(), Temp());
  const std::string path = first.SocketPath().toStdString();
  const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un address {};
  address.sun_family = AF_UNIX;
  ASSERT_LT(path.size(), sizeof address.sun_path);
  std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  ::close(fd);
  ASSERT_TRUE(fs::is_socket(path));

  Knocks knocked(first);
  EXPECT_EQ(first.Claim(), Claim::First);
  SingleInstance second(Folder(), Temp());
  EXPECT_EQ(second.Claim(), Claim::Raised);
  EXPECT_TRUE(knocked.WaitFor(1));
}

// Any local user can create a socket under the name in a shared temporary folder. It must neither keep the
// program from starting nor take the knocks of a later start, which is then told that the program runs.
TEST_F(SingleInstanceTest, AForeignSocketNeitherKeepsTheProgramOutNorTakesItsKnocks) {
  if (::geteuid() != 0) GTEST_SKIP() << "only root can make a socket that belongs to another user";
  fs::permissions(root_ / "t1", fs::perms(01777));
  SingleInstance first(Folder(), Temp());
  QLocalServer foreign;
  ASSERT_TRUE(foreign.listen(first.SocketPath()));
  ASSERT_EQ(::chown(first.SocketPath().toStdString().c_str(), 12345, 12345), 0);

  EXPECT_EQ(first.Claim(), Claim::First);
  SingleInstance second(Folder(), Temp());
  EXPECT_EQ(second.Claim(), Claim::Running);
  EXPECT_FALSE(foreign.waitForNewConnection(0)) << "a knock reached the foreign socket";
  EXPECT_FALSE(foreign.hasPendingConnections());
}

}  // namespace
}  // namespace jidelna
