/*
 * Qt implementations of the platform services that the global accessors fall back on. Each
 * accessor returns a function-local static, created on its first call and kept for the program's
 * life. Pauses run nested event loops, documents open through the desktop, and timers wrap a
 * QTimer.
 */
#include "platform/qt/defaults.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QEventLoop>
#include <QFileInfo>
#include <QMimeDatabase>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>
#include <QUrl>
#include <chrono>
#include <thread>
#include <vector>

#include "platform/codec_qt.h"
#include "platform/qt/message_dialog.h"

namespace jidelna::detail {
namespace {

class EventLoopPauser : public Pauser {
 public:
  // Zero or less only handles pending events. Without an application object the thread sleeps;
  // otherwise a nested event loop runs until its timer or EndRunningPauses quits it.
  void Pause(int milliseconds) override {
    if (milliseconds <= 0) {
      ProcessMessages();
      return;
    }
    if (!QCoreApplication::instance()) {
      std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
      return;
    }
    QEventLoop loop;
    QTimer::singleShot(milliseconds, &loop, &QEventLoop::quit);
    // Registered so that EndRunningPauses can reach it, and removed once exec returns.
    running_.push_back(&loop);
    loop.exec();
    running_.pop_back();
  }
  void ProcessMessages() override {
    if (QCoreApplication::instance()) QCoreApplication::processEvents();
  }
  void EndRunningPauses() override {
    // Each nested loop returns when control unwinds to it, innermost first.
    for (QEventLoop* loop : running_) loop->quit();
  }

 private:
  std::vector<QEventLoop*> running_;  // pauses within pauses, innermost last
};

class DesktopOpener : public DocumentOpener {
 public:
  bool Open(const std::string& path) override {
    const QFileInfo file(ToQString(path));
    // The desktop's launcher starts in the background and cannot say that no program takes the file; ask
    // its database first. Without a launcher at all Qt itself says no.
    const QString query = QStandardPaths::findExecutable(QStringLiteral("xdg-mime"));
    // A successful "xdg-mime query default" with empty output means no program takes the MIME
    // type. A missing tool, a failure or a timeout leaves the decision to openUrl.
    if (!query.isEmpty()) {
      QProcess process;
      process.start(query, {QStringLiteral("query"), QStringLiteral("default"),
                            QMimeDatabase().mimeTypeForFile(file).name()});
      if (process.waitForFinished(kLauncherQueryMs) && process.exitStatus() == QProcess::NormalExit &&
          process.exitCode() == 0 && process.readAllStandardOutput().trimmed().isEmpty())
        return false;
    }
    return QDesktopServices::openUrl(QUrl::fromLocalFile(file.absoluteFilePath()));
  }

 private:
  // Ten seconds for the MIME query before openUrl is tried anyway.
  static constexpr int kLauncherQueryMs = 10000;
};

class QtTimerEngine : public Timer::Engine {
 public:
  explicit QtTimerEngine(Timer& owner) {
    // The owner is captured by reference, so the engine must not outlive its Timer.
    QObject::connect(&timer_, &QTimer::timeout, [&owner] { owner.Fire(); });
  }
  void Start(int milliseconds) override { timer_.start(milliseconds); }
  void Stop() override { timer_.stop(); }

 private:
  QTimer timer_;
};

}  // namespace

MessageService& DefaultMessageService() {
  static QtMessageService service;
  return service;
}

Pauser& DefaultPauser() {
  static EventLoopPauser pauser;
  return pauser;
}

DocumentOpener& DefaultDocumentOpener() {
  static DesktopOpener opener;
  return opener;
}

std::unique_ptr<Timer::Engine> MakeRealTimerEngine(Timer& timer) { return std::make_unique<QtTimerEngine>(timer); }

}  // namespace jidelna::detail
