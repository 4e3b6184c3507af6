#include "platform/Capture/StreamClock.hpp"

#include <algorithm>
#include <cmath>

namespace tallowmere::platform {

StreamClock::Timed StreamClock::next(double measured, bool caughtUp) {
  const double implied = measured - double(position_) / rate_;
  if (!origin_) {
    origin_ = implied;
    firstPosition_ = position_;
    stretchStart_ = measured;
    earliest_.reset();
    latest_.reset();
    return {implied + double(position_) / rate_, 0};
  }
  Timed timed;
  const bool settling = double(position_ - firstPosition_) / rate_ < settleSeconds;
  // The first measurements wobble by a server block: the earliest of them is the closest.
  if (settling && implied < *origin_) origin_ = implied;
  if (caughtUp) {
    earliest_ = std::min(implied, earliest_.value_or(implied));
    latest_ = std::max(implied, latest_.value_or(implied));
  }
  if (measured - stretchStart_ >= settleSeconds) {
    if (earliest_ && !settling) {
      const double late = *earliest_ - *origin_;
      if (late >= lostSeconds && *latest_ - *earliest_ <= agreement) {
        // Every measurement of the stretch, read while nothing else waited, finds the audio this
        // much later than its position says: that many frames never reached this side.
        timed.lostFrames = std::llround(late * rate_);
        position_ += timed.lostFrames;
      } else {
        const double most = slewRatio * (measured - stretchStart_);
        *origin_ += std::clamp(late, -most, most);
      }
    }
    stretchStart_ = measured;
    earliest_.reset();
    latest_.reset();
  }
  timed.at = *origin_ + double(position_) / rate_;
  return timed;
}

void StreamClock::restart() {
  origin_.reset();
  earliest_.reset();
  latest_.reset();
}

}  // namespace tallowmere::platform
