#pragma once

#include <chrono>
#include <optional>
#include <string>

#include "base/UUID.hpp"

namespace tallowmere {

// One device of the account as the service lists it.
struct AccountDevice {
  base::UUID id;
  std::string kind;  // as the device declared itself: "linux", "mac", "web", ...
  std::optional<std::string> model;
  std::chrono::system_clock::time_point firstSeenAt;
  std::chrono::system_clock::time_point lastSeenAt;
  std::optional<base::UUID> approvedBy;  // the device that approved it, when it joined that way
  std::optional<std::chrono::system_clock::time_point> approvedAt;
  bool current = false;  // the device that asked

  // The web application's sessions.
  bool isBrowser() const { return kind == "web"; }
  bool operator==(const AccountDevice&) const = default;
};

}  // namespace tallowmere
