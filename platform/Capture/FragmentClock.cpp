#include "platform/Capture/FragmentClock.hpp"

namespace tallowmere::platform {

double FragmentClock::start(double measured) const {
  if (nextStart_ && measured > *nextStart_ && measured < *nextStart_ + wobble) return *nextStart_;
  return measured;
}

}  // namespace tallowmere::platform
