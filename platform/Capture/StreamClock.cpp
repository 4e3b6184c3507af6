#include "platform/Capture/StreamClock.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <tuple>
#include <utility>

namespace tallowmere::platform {

StreamClock::Timed StreamClock::next(double measured, bool caughtUp, double resumedAt) {
  const double implied = measured - double(position_) / rate_;
  if (lastMeasured_ && measured - *lastMeasured_ >= kept_ / 2) {
    // The reader stood still: the stretch before says nothing of what the server did meanwhile.
    if (!mayHaveLost_) {
      stallResumedAt_ = resumedAt;
      stallPosition_ = position_;
      readsSinceStall_.clear();
      serverKeptUntil_.reset();
    }
    mayHaveLost_ = true;
    stretchStart_ = measured;
    stretchPosition_ = position_;
    earliest_.reset();
    latest_.reset();
    earliestBefore_.reset();
  }
  lastMeasured_ = measured;
  if (mayHaveLost_) readsSinceStall_.push_back(position_);
  if (!origin_) {
    origin_ = implied;
    firstPosition_ = position_;
    tiedAt_ = measured;
    stretchStart_ = measured;
    stretchPosition_ = position_;
    earliest_.reset();
    latest_.reset();
    return {implied + double(position_) / rate_, 0};
  }
  Timed timed;
  const bool settling = tying();
  // The first measurements wobble by a server block: the earliest of them is the closest.
  if (settling && implied < *origin_) origin_ = implied;
  if (caughtUp) {
    earliest_ = std::min(implied, earliest_.value_or(implied));
    latest_ = std::max(implied, latest_.value_or(implied));
  }
  if (measured - stretchStart_ >= settleSeconds) {
    if (earliest_ && !settling) {
      // After a stall: the reads have caught up when a stretch's measurements agree, or, on a
      // busy machine whose reads come late by more than that now and then, when its earliest
      // agrees with the earliest of the stretch before (a stretch still reading the backlog finds
      // the audio later than the next one does).
      const std::optional<double> before = std::exchange(earliestBefore_, mayHaveLost_ ? earliest_ : std::nullopt);
      const bool steadyAgain = before && std::abs(*earliest_ - *before) <= agreement;
      const bool caughtUpAgain = *latest_ - *earliest_ <= agreement || (mayHaveLost_ && steadyAgain);
      const double lowest = mayHaveLost_ && steadyAgain ? std::min(*earliest_, *before) : *earliest_;
      const double late = lowest - *origin_;
      if (mayHaveLost_ && late >= lostSeconds && caughtUpAgain) {
        // Every measurement of the stretch, read while nothing else waited, finds the audio this
        // much later than its position says: that many frames never reached this side.
        timed.lostFrames = std::llround(late * rate_);
        // The audio that came after the stall began when the server took audio in again; before it
        // lies what the server kept. Never before the stall nor past what was read since.
        const auto resumed = std::llround((stallResumedAt_ - *origin_) * rate_) - timed.lostFrames;
        timed.lostAt = seamNear(nearestReadTo(std::clamp<std::int64_t>(resumed, stallPosition_, position_)));
        position_ += timed.lostFrames;
        recent_.clear();
        mayHaveLost_ = false;
        earliestBefore_.reset();
        readsSinceStall_.clear();
        serverKeptUntil_.reset();
      } else {
        // Caught up with nothing lost: what comes late from now on is a busy machine.
        if (caughtUpAgain) mayHaveLost_ = false;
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

std::int64_t StreamClock::nearestReadTo(std::int64_t position) const {
  const auto after = std::lower_bound(readsSinceStall_.begin(), readsSinceStall_.end(), position);
  std::int64_t nearest = position;
  std::int64_t distance = std::numeric_limits<std::int64_t>::max();
  if (after != readsSinceStall_.end()) std::tie(nearest, distance) = std::pair(*after, *after - position);
  if (after != readsSinceStall_.begin() && position - *(after - 1) < distance) nearest = *(after - 1);
  return nearest;
}

std::int64_t StreamClock::seamNear(std::int64_t fromTime) const {
  if (!serverKeptUntil_ || *serverKeptUntil_ > position_) return fromTime;
  const auto agreed = std::llround(serverAgreement * rate_);
  return std::abs(*serverKeptUntil_ - fromTime) <= agreed ? *serverKeptUntil_ : fromTime;
}

void StreamClock::serverKeptUntil(std::int64_t position) {
  if (mayHaveLost_ && position >= stallPosition_) serverKeptUntil_ = position;
}

void StreamClock::restart() {
  origin_.reset();
  serverKeptUntil_.reset();
  mayHaveLost_ = false;
  earliestBefore_.reset();
  readsSinceStall_.clear();
  recent_.clear();
  earliest_.reset();
  latest_.reset();
}

}  // namespace tallowmere::platform
