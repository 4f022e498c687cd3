#include "platform/qt/single_instance.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QWidget>
#include <unistd.h>

namespace jidelna {
namespace {

const QByteArray kKnock = "raise\n";

// Asks a running instance to come to the front; false when none answers.
bool Knock(const QString& name) {
  QLocalSocket socket;
  socket.connectToServer(name);
  if (!socket.waitForConnected(1000)) return false;
  socket.write(kKnock);
  socket.waitForBytesWritten(1000);
  socket.disconnectFromServer();
  return true;
}

}  // namespace

SingleInstance::SingleInstance(QString serverName, QObject* parent)
    : QObject(parent), name_(std::move(serverName)) {}

SingleInstance::~SingleInstance() = default;

QString SingleInstance::DefaultServerName() {
  return QStringLiteral("jidelna-%1").arg(static_cast<qulonglong>(getuid()));
}

bool SingleInstance::Claim() {
  if (server_) return true;
  if (Knock(name_)) return false;

  auto* server = new QLocalServer(this);
  // Only the same user may knock.
  server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server->listen(name_)) {
    // Either another start won the race, or a crashed instance left its socket file behind.
    if (Knock(name_)) {
      delete server;
      return false;
    }
    QLocalServer::removeServer(name_);
    if (!server->listen(name_)) {
      // Without the guard the program still runs; it just cannot keep a second copy out.
      delete server;
      return true;
    }
  }
  server_ = server;
  connect(server_, &QLocalServer::newConnection, this, &SingleInstance::OnConnection);
  return true;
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
