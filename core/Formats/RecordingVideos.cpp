/*
 * Answers, for a second of the recording, whether a video shows nothing and which second's image
 * it shows.
 */
#include "core/Formats/RecordingVideos.hpp"

#include <algorithm>

namespace tallowmere {

bool VideoFile::isOff(double second) const {
  if (startedAt.value > second) return !onAtStart;
  return std::any_of(offStretches.begin(), offStretches.end(), [second](const auto& stretch) {
    return stretch.at.value <= second && stretch.at.value + stretch.length.value > second;
  });
}

double VideoFile::shownTime(double second) const {
  if (!onAtStart) return second;
  // With startedAt 1.5, second 0.5 gives 1.5 and second 2 gives 2.
  return second <= startedAt.value ? startedAt.value : second;
}

}  // namespace tallowmere
