#include "gui/window/front_on_request.h"

#include <QLocalServer>
#include <QLocalSocket>
#include <QPointer>
#include <QWidget>

#include "platform/process.h"

namespace cheyu {
namespace {

constexpr int kAnswerWaitMs = 1000;

QString ServerName(const std::string& markerFolder) {
  // In the marker's folder, which only this user can reach; on Windows a pipe that only this
  // user may open (UserAccessOption).
  if (markerFolder.empty()) {
    return QStringLiteral("cheyu-front-") + qEnvironmentVariable("USERNAME");
  }
  return QString::fromStdString(markerFolder) + QStringLiteral("/cheyu-front");
}

}  // namespace

void BringToFrontOnRequest(QWidget& window, const std::string& markerFolder) {
  const QString name = ServerName(markerFolder);
  // This copy holds the marker: a socket left there is one of a copy that has died.
  QLocalServer::removeServer(name);
  auto* server = new QLocalServer(&window);
  server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server->listen(name)) return;
  const QPointer<QWidget> shown(&window);
  QObject::connect(server, &QLocalServer::newConnection, server, [server, shown] {
    while (QLocalSocket* call = server->nextPendingConnection()) {
      call->write("1");
      call->flush();
      call->disconnectFromServer();
      QObject::connect(call, &QLocalSocket::disconnected, call, &QObject::deleteLater);
      if (!shown) continue;
      if (shown->isMinimized()) shown->setWindowState(shown->windowState() & ~Qt::WindowMinimized);
      shown->show();
      shown->raise();
      shown->activateWindow();
    }
  });
}

bool AskRunningCopyToFront(const std::string& markerFolder) {
  AllowOtherProcessToComeForward();
  QLocalSocket call;
  call.connectToServer(ServerName(markerFolder));
  if (!call.waitForConnected(kAnswerWaitMs)) return false;
  return call.waitForReadyRead(kAnswerWaitMs) && call.read(1) == "1";
}

}  // namespace cheyu
