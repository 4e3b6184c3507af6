#include "platform/App/SessionBus.hpp"

#include <QDBusConnection>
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
  opened_ = true;
  return sessionBusAt(address_, name_);
}

}  // namespace tallowmere::platform
