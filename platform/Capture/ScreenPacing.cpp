#include "platform/Capture/ScreenPacing.hpp"

#include <algorithm>
#include <cmath>

namespace tallowmere::platform {

ScreenPacing::ScreenPacing(int imagesPerSecond, double firstTick)
    : step_(1.0 / std::max(1, imagesPerSecond)),
      firstTick_(firstTick),
      movingLooks_(std::max(1, int(std::lround(movingSeconds * std::max(1, imagesPerSecond))))) {}

double ScreenPacing::alignedTick(int imagesPerSecond, double slotHostSeconds) {
  return slotHostSeconds + tickAfterSlot / std::max(1, imagesPerSecond);
}

double ScreenPacing::nextTick(double now) {
  // The first tick whose slot, the rest of a step after it, is still to come. A moment that lies
  // on a slot (to a rounding error) is past it.
  auto index = std::int64_t(std::floor((now - firstTick_) / step_ + tickAfterSlot + 1e-6));
  if (last_ && index <= *last_) index = *last_ + 1;
  last_ = index;
  return firstTick_ + step_ * double(index);
}

bool ScreenPacing::grabs(bool changed) {
  if (!looked_) {
    looked_ = true;
    return true;
  }
  if (changed)
    looksSinceChange_ = 0;
  else if (looksSinceChange_ && *looksSinceChange_ <= movingLooks_)
    ++*looksSinceChange_;
  return looksSinceChange_ && *looksSinceChange_ <= movingLooks_;
}

}  // namespace tallowmere::platform
