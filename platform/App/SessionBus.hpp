#pragma once

#include <string>

class QDBusConnection;

namespace tallowmere::platform {

// The session bus, or the bus at `address` when one is given (a test's private bus), opened under
// the caller's own connection name so that it can be closed without touching anyone else's.
QDBusConnection sessionBusAt(const std::string& address, const std::string& name);

}  // namespace tallowmere::platform
