#pragma once
// One copy of the program per installation folder: two copies on one folder would overwrite each other's
// records, whoever runs them (a second account, another TMPDIR, a second computer on a shared folder).
// The first start holds a lock on the file jidelna.lock in the folder; the lock vanishes with the process,
// so a crash never keeps the program out. A later start on the same folder by the same user knocks on the
// running copy's local socket to bring its window to the front; where it cannot (another user, another
// TMPDIR, another computer) it tells the user who runs the program. A start that cannot open, lock or test
// the lock file does not run: it could not tell whether another copy does. In main():
//   SingleInstance guard;
//   switch (guard.Claim()) ...
//   ... guard.SetWindow(&mainWindow);
#include <QObject>
#include <QPointer>
#include <QString>
#include <filesystem>
#include <string>

class QLocalServer;
class QWidget;

namespace jidelna {

inline constexpr const char* kInstanceLockFileName = "jidelna.lock";

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  enum class ClaimResult {
    First,        // this copy runs: it holds the folder
    Raised,       // another copy runs and was asked to come to the front: this start ends
    Running,      // another copy runs and could not be raised: tell the user (RunningMessage) and end
    Unavailable,  // the lock file cannot be opened, locked or tested: whether a copy runs is unknown, so
                  // this start ends too (UnavailableMessage)
  };

  // `folder` is the installation folder; the knocking socket lies in `socketFolder`.
  explicit SingleInstance(std::filesystem::path folder = ".", QString socketFolder = DefaultSocketFolder(),
                          QObject* parent = nullptr);
  ~SingleInstance() override;

  ClaimResult Claim();
  // The window raised and activated when a later start knocks.
  void SetWindow(QWidget* window) { window_ = window; }

  // After Running: the Czech message for the user (cp1250), naming the user and computer that run the
  // program where the lock file tells them.
  std::string RunningMessage() const;
  // After Unavailable: the Czech message for the user (cp1250), naming the lock file.
  std::string UnavailableMessage() const;

  // The knocking socket's path: per user and per installation folder.
  QString SocketPath() const;
  static QString DefaultSocketFolder();

 signals:
  void activationRequested();

 private:
  enum class LockResult { Held, HeldElsewhere, Unavailable };
  LockResult LockFolder();
  void Listen();
  void OnConnection();
  void BringToFront();

  std::filesystem::path folder_;
  QString socketFolder_;
  int lockFd_ = -1;
  bool wroteHolder_ = false;
  std::string holder_;  // "user on computer" as the running copy wrote it, when known
  QLocalServer* server_ = nullptr;
  QPointer<QWidget> window_;
};

}  // namespace jidelna
