#include "platform/App/SessionBus.hpp"

#include <QDBusConnection>
#include <QString>

namespace tallowmere::platform {

QDBusConnection sessionBusAt(const std::string& address, const std::string& name) {
  const auto connectionName = QString::fromStdString(name);
  if (address.empty()) return QDBusConnection::connectToBus(QDBusConnection::SessionBus, connectionName);
  return QDBusConnection::connectToBus(QString::fromStdString(address), connectionName);
}

}  // namespace tallowmere::platform
