#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "core/Events/Events.hpp"

namespace tallowmere {

// The event context shared by every copy of the environment. The account and configuration
// models change their fields at run time; every event queued afterwards carries the new values.
class EventContextHolder {
 public:
  explicit EventContextHolder(EventContext initial) : held_(std::move(initial)) {}
  EventContextHolder(const EventContextHolder&) = delete;
  EventContextHolder& operator=(const EventContextHolder&) = delete;

  EventContext context() const {
    std::lock_guard guard(lock_);
    return held_;
  }
  std::optional<base::UUID> accountID() const {
    std::lock_guard guard(lock_);
    return held_.accountID;
  }
  void setAccountID(std::optional<base::UUID> id) {
    std::lock_guard guard(lock_);
    held_.accountID = id;
  }
  std::string configVersion() const {
    std::lock_guard guard(lock_);
    return held_.configVersion;
  }
  void setConfigVersion(std::string version) {
    std::lock_guard guard(lock_);
    held_.configVersion = std::move(version);
  }

 private:
  mutable std::mutex lock_;
  EventContext held_;
};

}  // namespace tallowmere
