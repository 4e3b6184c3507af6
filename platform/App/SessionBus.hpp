#pragma once

#include <functional>
#include <string>
#include <string_view>

class QDBusConnection;
class QDBusMessage;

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
  // Sends `call` without waiting, its answer awaited for up to `answerMs`. `fallback` runs instead
  // when the bus cannot be reached, and once the answer comes when the call failed.
  void callOrElse(const QDBusMessage& call, int answerMs, std::function<void()> fallback);

 private:
  std::string address_;
  std::string name_;
  bool opened_ = false;
};

}  // namespace tallowmere::platform
