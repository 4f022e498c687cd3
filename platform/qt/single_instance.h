#pragma once
// Only one copy of the program runs: the first start listens on a local socket; a later start tells the first
// to bring its window to the front and ends. In main():
//   SingleInstance guard;
//   if (!guard.Claim()) return 0;
//   ... guard.SetWindow(&mainWindow);
#include <QObject>
#include <QPointer>
#include <QString>

class QLocalServer;
class QWidget;

namespace jidelna {

class SingleInstance : public QObject {
  Q_OBJECT
 public:
  // The default name is per user, so two users of one computer each run their own copy.
  explicit SingleInstance(QString serverName = DefaultServerName(), QObject* parent = nullptr);
  ~SingleInstance() override;

  // True when this is the first instance (it now listens). False when another runs; it has been asked to
  // come to the front and this start should end.
  bool Claim();
  // The window raised and activated when a later start knocks.
  void SetWindow(QWidget* window) { window_ = window; }

  static QString DefaultServerName();

 signals:
  void activationRequested();

 private:
  void OnConnection();
  void BringToFront();

  QString name_;
  QLocalServer* server_ = nullptr;
  QPointer<QWidget> window_;
};

}  // namespace jidelna
