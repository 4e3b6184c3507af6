#pragma once

#include <chrono>
#include <optional>

namespace tallowmere {

// When this computer last looked at the service for changes, and when it looks next, as the
// record sync reports them for the account views. A pass under way has no next look yet.
struct SyncLooks {
  std::optional<std::chrono::system_clock::time_point> lookedAt;
  std::optional<std::chrono::system_clock::time_point> nextLookAt;
  bool operator==(const SyncLooks&) const = default;
};

}  // namespace tallowmere
