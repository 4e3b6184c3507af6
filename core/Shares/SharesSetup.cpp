/*
 * Stamps moments from the given clock, and fills in a sleeper and a limiter where none was given.
 */
#include "core/Shares/SharesSetup.hpp"

#include "core/Sync/DeletionLimiter.hpp"
#include "core/Sync/SyncSleeper.hpp"

namespace tallowmere {

marlowgate::Timestamp SharesSetup::now() const { return marlowgate::Timestamp::inLocalZone(clock->now()); }

void SharesSetup::fillDefaults() {
  if (!sleeper) sleeper = std::make_shared<BootClockSleeper>();
  // The store must be set by now.
  if (!deletionLimiter) deletionLimiter = std::make_shared<DeletionLimiter>(store);
}

}  // namespace tallowmere
