#include "core/Formats/RecordingVideos.hpp"

#include <algorithm>

namespace tallowmere {

namespace {

bool videoIsOff(double startedAt, bool onAtStart, const std::vector<VideoOffStretch>& stretches,
                double second) {
  if (startedAt > second) return !onAtStart;
  return std::any_of(stretches.begin(), stretches.end(), [second](const auto& stretch) {
    return stretch.at.value <= second && stretch.at.value + stretch.length.value > second;
  });
}

double videoShownTime(double startedAt, bool onAtStart, double second) {
  if (!onAtStart) return second;
  return second <= startedAt ? startedAt : second;
}

}  // namespace

bool ScreenVideo::isOff(double second) const {
  return videoIsOff(startedAt.value, onAtStart, offStretches, second);
}
double ScreenVideo::shownTime(double second) const {
  return videoShownTime(startedAt.value, onAtStart, second);
}
bool CameraVideo::isOff(double second) const {
  return videoIsOff(startedAt.value, onAtStart, offStretches, second);
}
double CameraVideo::shownTime(double second) const {
  return videoShownTime(startedAt.value, onAtStart, second);
}

}  // namespace tallowmere
