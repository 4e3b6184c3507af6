/*
 * Chooses between the expected time and the measured one: after an end at 10.00, a measurement of
 * 10.02 gives 10.00, while 10.05 stands unless more audio is queued.
 */
#include "platform/Capture/FragmentClock.hpp"

namespace tallowmere::platform {

double FragmentClock::start(double measured, bool queuedBehind) const {
  if (nextStart_ && measured > *nextStart_ && (measured < *nextStart_ + wobble || queuedBehind)) return *nextStart_;
  return measured;
}

}  // namespace tallowmere::platform
