#include "core/ServiceRules/RulesWaits.hpp"

#include <cmath>
#include <condition_variable>
#include <mutex>

namespace tallowmere {

RulesWaits::Duration SteadyRulesWaits::elapsed() const { return std::chrono::steady_clock::now().time_since_epoch(); }

void SteadyRulesWaits::sleep(Duration duration, std::stop_token stop) {
  std::mutex lock;
  std::condition_variable_any woken;
  std::unique_lock held(lock);
  // Nothing notifies but the stop request, so only a stop ends the wait early.
  woken.wait_for(held, stop, duration, [] { return false; });
}

RulesWaits::Duration rulesSeconds(double seconds) {
  // A day is far beyond any wait a test asks for, and keeps the conversion from overflowing.
  if (!std::isfinite(seconds) || seconds <= 0) return RulesWaits::Duration::zero();
  return std::chrono::duration_cast<RulesWaits::Duration>(std::chrono::duration<double>(std::min(seconds, 86'400.0)));
}

}  // namespace tallowmere
