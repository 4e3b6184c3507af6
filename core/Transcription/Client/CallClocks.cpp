/*
 * Wraps one shared clock in two functions that give its readings as fractional seconds, each
 * holding its own reference that keeps the clock alive.
 */
#include "core/Transcription/Client/CallClocks.hpp"

#include <chrono>

#include "base/Clock.hpp"

namespace tallowmere {

CallClocks CallClocks::of(std::shared_ptr<const base::Clock> clock) {
  using Seconds = std::chrono::duration<double>;
  return CallClocks{
      [clock] { return std::chrono::duration_cast<Seconds>(clock->continuousUptime()).count(); },
      [clock] { return std::chrono::duration_cast<Seconds>(clock->uptime()).count(); },
  };
}

}  // namespace tallowmere
