/*
 * Opens separately named D-Bus connections and sends calls whose failure runs a fallback.
 */
#include "platform/App/SessionBus.hpp"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QString>

#include "base/UUID.hpp"

namespace tallowmere::platform {

QDBusConnection sessionBusAt(const std::string& address, const std::string& name) {
  const auto connectionName = QString::fromStdString(name);
  if (address.empty()) return QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName);
  return QDBusConnection::connectToBus(QString::fromStdString(address), connectionName);
}

OwnBusConnection::OwnBusConnection(std::string address, std::string_view purpose)
    : address_(std::move(address)), name_("tallowmere-" + std::string(purpose) + "-" + base::UUID::random().text()) {}

OwnBusConnection::~OwnBusConnection() {
  if (opened_) QDBusConnection::disconnectFromBus(QString::fromStdString(name_));
}

QDBusConnection OwnBusConnection::open() {
  // Set before connecting, so the destructor also gives up the name of a connection that failed to
  // open. Calling open again is cheap: Qt hands back the connection it already has under that
  // name.
  opened_ = true;
  return sessionBusAt(address_, name_);
}

void OwnBusConnection::callOrElse(const QDBusMessage& call, int answerMs, std::function<void()> fallback) {
  auto bus = open();
  // Here the fallback runs before this method returns; after a sent call it runs later, from the
  // event loop.
  if (!bus.isConnected()) return fallback();
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, answerMs));
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished,
                   [watcher, fallback = std::move(fallback)](QDBusPendingCallWatcher*) {
                     if (watcher->isError()) fallback();
                     // The watcher has no parent and must free itself, but not at once, since its
                     // own signal is still running.
                     watcher->deleteLater();
                   });
}

}  // namespace tallowmere::platform
