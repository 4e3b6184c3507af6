#pragma once

#include <string>
#include <string_view>

class QDBusConnection;

namespace tallowmere::platform {

// The session bus, or the bus at `address` when one is given (a test's private bus), opened under
// the caller's own connection name so that it can be closed without touching anyone else's.
QDBusConnection sessionBusAt(const std::string& address, const std::string& name);

// A connection of the owner's own to the session bus or to `address`, named
// "tallowmere-<purpose>-<random id>": opened at its first use and closed when its owner goes.
// Main thread only.
class OwnBusConnection {
 public:
  OwnBusConnection(std::string address, std::string_view purpose);
  ~OwnBusConnection();
  OwnBusConnection(const OwnBusConnection&) = delete;
  OwnBusConnection& operator=(const OwnBusConnection&) = delete;

  QDBusConnection open();

 private:
  std::string address_;
  std::string name_;
  bool opened_ = false;
};

}  // namespace tallowmere::platform
