#pragma once

#include <optional>
#include <string>
#include <utility>

#include "base/Locked.hpp"
#include "core/Events/Events.hpp"

namespace tallowmere {

// The event context shared by every copy of the environment. The account and configuration
// models change their fields at run time; every event queued afterwards carries the new values.
class EventContextHolder {
 public:
  explicit EventContextHolder(EventContext initial) : held_(std::move(initial)) {}

  EventContext context() const { return held_.get(); }
  std::optional<base::UUID> accountID() const {
    return held_.read([](const EventContext& held) { return held.accountID; });
  }
  void setAccountID(std::optional<base::UUID> id) {
    held_.change([&](EventContext& held) { held.accountID = id; });
  }
  std::string configVersion() const {
    return held_.read([](const EventContext& held) { return held.configVersion; });
  }
  void setConfigVersion(std::string version) {
    held_.change([&](EventContext& held) { held.configVersion = std::move(version); });
  }

 private:
  base::Locked<EventContext> held_;
};

}  // namespace tallowmere
