#pragma once

#include <functional>
#include <memory>

namespace base {
class Clock;
}

namespace tallowmere {

// The two readings of elapsed seconds the transcription client times its calls with: one that
// runs on while the computer sleeps and one that stops.
struct CallClocks {
  std::function<double()> continuous;
  std::function<double()> suspending;

  // Both read from `clock` (its continuous uptime and its uptime).
  static CallClocks of(std::shared_ptr<const base::Clock> clock);
};

}  // namespace tallowmere
