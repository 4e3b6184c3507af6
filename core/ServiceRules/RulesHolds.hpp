#pragma once

#include <memory>
#include <stop_token>

#include "core/ServiceRules/RulesWaits.hpp"

namespace tallowmere {

// The waits of the desks that hold a call open (the long polls, a delayed range read) and the
// holds that end them all once the front stops (`ServiceRules::releaseHolds`).
class RulesHolds {
 public:
  // The waits in place now; takes the lock to read them.
  virtual std::shared_ptr<RulesWaits> currentWaits() const = 0;
  // Waits the seconds on the current waits until they pass or `stop` ends them; never with the lock held.
  virtual void wait(double seconds, std::stop_token stop) = 0;
  // Stopped once the holds are released.
  virtual std::stop_token holdsToken() const = 0;
  // Whether the holds have been released; with the lock held.
  virtual bool holdsReleased() const = 0;

 protected:
  ~RulesHolds() = default;
};

}  // namespace tallowmere
