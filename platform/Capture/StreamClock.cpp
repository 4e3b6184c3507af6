#include "platform/Capture/StreamClock.hpp"

#include <algorithm>
#include <cmath>

namespace tallowmere::platform {

StreamClock::Timed StreamClock::next(double measured, bool caughtUp, double resumedAt) {
  const double implied = measured - double(position_) / rate_;
  if (lastMeasured_ && measured - *lastMeasured_ >= kept_ / 2) {
    // The reader stood still: the stretch before says nothing of what the server did meanwhile.
    if (!mayHaveLost_) {
      stallResumedAt_ = resumedAt;
      stallPosition_ = position_;
    }
    mayHaveLost_ = true;
    stretchStart_ = measured;
    stretchPosition_ = position_;
    earliest_.reset();
    latest_.reset();
  }
  lastMeasured_ = measured;
  if (!origin_) {
    origin_ = implied;
    firstPosition_ = position_;
    stretchStart_ = measured;
    stretchPosition_ = position_;
    earliest_.reset();
    latest_.reset();
    return {implied + double(position_) / rate_, 0};
  }
  Timed timed;
  const bool settling = double(position_ - firstPosition_) / rate_ < tieSeconds;
  // The first measurements wobble by a server block: the earliest of them is the closest.
  if (settling && implied < *origin_) origin_ = implied;
  if (caughtUp) {
    earliest_ = std::min(implied, earliest_.value_or(implied));
    latest_ = std::max(implied, latest_.value_or(implied));
  }
  if (measured - stretchStart_ >= settleSeconds) {
    if (earliest_ && !settling) {
      const double late = *earliest_ - *origin_;
      if (mayHaveLost_ && late >= lostSeconds && *latest_ - *earliest_ <= agreement) {
        // Every measurement of the stretch, read while nothing else waited, finds the audio this
        // much later than its position says: that many frames never reached this side.
        timed.lostFrames = std::llround(late * rate_);
        // The audio that came after the stall began when the server took audio in again; before it
        // lies what the server kept. Never before the stall nor past what was read since.
        const auto resumed = std::llround((stallResumedAt_ - *origin_) * rate_) - timed.lostFrames;
        timed.lostAt = std::clamp<std::int64_t>(resumed, stallPosition_, position_);
        position_ += timed.lostFrames;
        recent_.clear();
        mayHaveLost_ = false;
      } else {
        // Caught up with nothing lost: what comes late from now on is a busy machine.
        if (*latest_ - *earliest_ <= agreement) mayHaveLost_ = false;
        recent_.push_back(*earliest_);
        if (recent_.size() > std::size_t(raiseStretches)) recent_.erase(recent_.begin());
        // A device's clock drifts by the time that passed while it made the audio read: a stretch
        // that spans a stall of the reader holds only the audio read before it, and one that
        // reads a backlog covers only the little time its reads took.
        const double audio = double(position_ - stretchPosition_) / rate_;
        const double most = slewRatio * std::min(measured - stretchStart_, audio);
        if (late < 0) {
          *origin_ -= std::min(-late, most);
        } else if (recent_.size() == std::size_t(raiseStretches)) {
          const double raise = *std::min_element(recent_.begin(), recent_.end()) - *origin_;
          if (raise > 0) *origin_ += std::min(raise, most);
        }
      }
    }
    stretchStart_ = measured;
    stretchPosition_ = position_;
    earliest_.reset();
    latest_.reset();
  }
  timed.at = *origin_ + double(position_) / rate_;
  return timed;
}

void StreamClock::restart() {
  origin_.reset();
  mayHaveLost_ = false;
  recent_.clear();
  earliest_.reset();
  latest_.reset();
}

}  // namespace tallowmere::platform
