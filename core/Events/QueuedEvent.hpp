#pragma once

#include <chrono>
#include <cstdint>
#include <string>

#include "base/UUID.hpp"
#include "core/Events/EventContext.hpp"
#include "core/Events/UsageEvent.hpp"

namespace tallowmere {

// One usage event as the queue keeps it and hands it to its observer.
struct QueuedEvent {
  base::UUID id;
  UsageEvent event;
  std::chrono::system_clock::time_point at;
  std::int32_t offsetMinutes = 0;  // the local zone's offset from UTC at that moment
  EventContext context;
  std::int64_t vocabularyVersion = 0;

  bool operator==(const QueuedEvent&) const = default;
};

}  // namespace tallowmere
