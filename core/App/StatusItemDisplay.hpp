#pragma once

#include <cstdint>
#include <mutex>
#include <optional>

namespace tallowmere {

// The screen that last showed the status item, for the capture engine's queue: a recording
// records, and a screenshot takes, the screen the person works on. The shell writes it on the
// main thread as the item moves; an unknown screen leaves the last known one in place.
class StatusItemDisplay {
 public:
  void publish(std::optional<std::uint32_t> display) {
    if (!display) return;
    std::lock_guard guard(lock_);
    held_ = display;
  }
  std::optional<std::uint32_t> held() const {
    std::lock_guard guard(lock_);
    return held_;
  }

 private:
  mutable std::mutex lock_;
  std::optional<std::uint32_t> held_;
};

}  // namespace tallowmere
