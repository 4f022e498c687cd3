#include "platform/qt/single_instance.h"

#include <QDir>
#include <QFile>
#include <QLocalServer>
#include <QLocalSocket>
#include <QSysInfo>
#include <QWidget>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "platform/codec.h"

namespace jidelna {
namespace {

const QByteArray kKnock = "raise\n";

// Only a socket of our own is knocked on or replaced: anyone may create a file in a shared temporary
// folder under the name we use, and such a file must neither keep the program out nor take its knocks.
bool IsOurSocket(const QString& path) {
  struct stat st {};
  return ::lstat(QFile::encodeName(path).constData(), &st) == 0 && S_ISSOCK(st.st_mode) && st.st_uid == ::geteuid();
}

// Asks a running instance to come to the front; false when none answers.
bool Knock(const QString& path) {
  if (!IsOurSocket(path)) return false;
  QLocalSocket socket;
  socket.connectToServer(path);
  if (!socket.waitForConnected(1000)) return false;
  socket.write(kKnock);
  socket.waitForBytesWritten(1000);
  socket.disconnectFromServer();
  return true;
}

std::string UserName() {
  std::vector<char> buffer(16384);
  struct passwd entry {};
  struct passwd* found = nullptr;
  if (::getpwuid_r(::geteuid(), &entry, buffer.data(), buffer.size(), &found) == 0 && found) return found->pw_name;
  return std::to_string(::geteuid());
}

// The lock file may be locked by everyone who may write the folder (a folder shared by a group is shared
// by its accounts), and by no one else: a lock anyone could take would let anyone keep the program out.
void ShareLikeTheFolder(int fd, const struct stat& folder) {
  mode_t mode = 0600;
  if (folder.st_mode & S_IWGRP) {
    mode |= 0060;
    [[maybe_unused]] const int grouped = ::fchown(fd, static_cast<uid_t>(-1), folder.st_gid);
  }
  if (folder.st_mode & S_IWOTH) mode |= 0006;
  ::fchmod(fd, mode);
}

// "user\ncomputer\n" as the running copy wrote it into the lock file.
std::string ReadHolder(int fd) {
  char text[512];
  const ssize_t n = ::pread(fd, text, sizeof text, 0);
  if (n <= 0) return {};
  const std::string all(text, static_cast<size_t>(n));
  const size_t end = all.find('\n');
  const size_t hostEnd = end == std::string::npos ? std::string::npos : all.find('\n', end + 1);
  if (hostEnd == std::string::npos || end == 0 || hostEnd == end + 1) return {};
  return Utf8ToCp1250("uživatel " + all.substr(0, end) + ", počítač " + all.substr(end + 1, hostEnd - end - 1));
}

}  // namespace

SingleInstance::SingleInstance(std::filesystem::path folder, QString socketFolder, QObject* parent)
    : QObject(parent), folder_(std::move(folder)), socketFolder_(std::move(socketFolder)) {}

SingleInstance::~SingleInstance() {
  if (lockFd_ < 0) return;
  if (wroteHolder_) {
    // The names are only ever shown; those of a crashed copy are overwritten by the next one.
    [[maybe_unused]] const int emptied = ::ftruncate(lockFd_, 0);
  }
  ::close(lockFd_);
}

QString SingleInstance::DefaultSocketFolder() { return QDir::tempPath(); }

QString SingleInstance::SocketPath() const {
  QString name = QStringLiteral("jidelna-%1").arg(static_cast<qulonglong>(::geteuid()));
  struct stat folder {};
  if (::stat(folder_.c_str(), &folder) == 0)
    name += QStringLiteral("-%1-%2").arg(static_cast<qulonglong>(folder.st_dev), 0, 16)
                .arg(static_cast<qulonglong>(folder.st_ino), 0, 16);
  return QDir(socketFolder_).absoluteFilePath(name);
}

SingleInstance::LockResult SingleInstance::LockFolder() {
  struct stat folder {};
  if (::stat(folder_.c_str(), &folder) != 0 || !S_ISDIR(folder.st_mode)) return LockResult::Unavailable;
  const std::string path = (folder_ / kInstanceLockFileName).string();
  const int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
  int fd = -1;
  bool writable = true;
  for (int attempt = 0; attempt < 3 && fd < 0; ++attempt) {
    fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | flags, 0600);
    if (fd >= 0) {
      ShareLikeTheFolder(fd, folder);
      break;
    }
    if (errno != EEXIST) break;
    fd = ::open(path.c_str(), O_RDWR | flags);
    if (fd < 0 && errno == EACCES) {
      // Made by an account whose file we may only read: we can still see whether a copy runs.
      writable = false;
      fd = ::open(path.c_str(), O_RDONLY | flags);
    }
    if (fd < 0 && errno != ENOENT) break;  // ENOENT: removed meanwhile, create it again
  }
  if (fd < 0) return LockResult::Unavailable;
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    return LockResult::Unavailable;
  }

  // Locks of the open file (not of the process), so that they also keep out a second guard in one process;
  // they are released when the process ends, however it ends.
  struct flock lock {};
  lock.l_whence = SEEK_SET;
  bool taken = false;
  if (writable) {
    lock.l_type = F_WRLCK;
    taken = ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
  } else {
    // A read lock keeps every writer out; another reader is seen by the probe.
    struct flock probe = lock;
    probe.l_type = F_WRLCK;
    if (::fcntl(fd, F_OFD_GETLK, &probe) == 0 && probe.l_type != F_UNLCK) {
      errno = EAGAIN;
    } else {
      lock.l_type = F_RDLCK;
      taken = ::fcntl(fd, F_OFD_SETLK, &lock) == 0;
    }
  }
  if (!taken) {
    const bool held = errno == EAGAIN || errno == EACCES;
    if (held) holder_ = ReadHolder(fd);
    ::close(fd);
    return held ? LockResult::HeldElsewhere : LockResult::Unavailable;
  }
  lockFd_ = fd;
  if (writable) {
    const std::string text = UserName() + "\n" + QSysInfo::machineHostName().toStdString() + "\n";
    wroteHolder_ = ::ftruncate(fd, 0) == 0 && ::pwrite(fd, text.data(), text.size(), 0) >= 0;
  }
  return LockResult::Held;
}

SingleInstance::ClaimResult SingleInstance::Claim() {
  if (lockFd_ >= 0 || server_) return ClaimResult::First;
  const QString socket = SocketPath();
  switch (LockFolder()) {
    case LockResult::HeldElsewhere:
      return Knock(socket) ? ClaimResult::Raised : ClaimResult::Running;
    case LockResult::Unavailable:
      // Our own running copy may still be found by its socket; otherwise nobody can tell whether one runs.
      return Knock(socket) ? ClaimResult::Raised : ClaimResult::Unavailable;
    case LockResult::Held:
      break;
  }
  Listen();
  return ClaimResult::First;
}

void SingleInstance::Listen() {
  const QString path = SocketPath();
  struct stat st {};
  if (::lstat(QFile::encodeName(path).constData(), &st) == 0) {
    // Ours but nobody answers: left by a crash. Someone else's: left alone, and the program runs without
    // being raised by a later start.
    if (!IsOurSocket(path)) return;
    QLocalServer::removeServer(path);
  }
  auto* server = new QLocalServer(this);
  // Only the same user may knock.
  server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server->listen(path)) {
    delete server;
    return;
  }
  server_ = server;
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::OnConnection);
}

std::string SingleInstance::RunningMessage() const {
  const std::string who = holder_.empty() ? "" : " (" + holder_ + ")";
  return Utf8ToCp1250("Program Jídelna už běží nad touto složkou") + who +
         Utf8ToCp1250(".\nDvě kopie nad stejnými daty by si navzájem přepisovaly záznamy. "
                      "Pracujte ve spuštěné kopii, nebo ji nejprve ukončete.");
}

std::string SingleInstance::UnavailableMessage() const {
  std::error_code error;
  const std::filesystem::path file =
      std::filesystem::absolute(folder_ / kInstanceLockFileName, error).lexically_normal();
  return Utf8ToCp1250("Soubor ") + Utf8ToCp1250(file.string()) +
         Utf8ToCp1250(" nelze otevřít ani zamknout, a tak nelze ověřit, že nad touto složkou neběží jiná kopie "
                      "programu Jídelna.\nProgram se nespustí. Zkontrolujte, že je to obyčejný soubor a že k němu "
                      "i ke složce máte práva.");
}

void SingleInstance::OnConnection() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    auto read = [this, socket] {
      if (socket->bytesAvailable() < kKnock.size()) return;
      if (socket->read(kKnock.size()) == kKnock) BringToFront();
      socket->disconnectFromServer();
    };
    connect(socket, &QLocalSocket::readyRead, this, read);
    read();
  }
}

void SingleInstance::BringToFront() {
  if (window_) {
    if (window_->isMinimized()) window_->showNormal();
    window_->show();
    window_->raise();
    window_->activateWindow();
  }
  emit activationRequested();
}

}  // namespace jidelna
