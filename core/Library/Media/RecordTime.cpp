#include "core/Library/Media/RecordTime.hpp"

#include <algorithm>

namespace tallowmere::RecordTime {

std::optional<double> recordingTime(base::Clock::WallTime wall, const RecordingDetails& details) {
  const double since1970 = std::chrono::duration<double>(wall.time_since_epoch()).count();
  double t = since1970 - double(details.startedAt.millisecondsSince1970) / 1000;
  if (t < 0) return std::nullopt;
  auto cuts = details.cuts;
  std::stable_sort(cuts.begin(), cuts.end(), [](const auto& a, const auto& b) { return a.at.value < b.at.value; });
  for (const auto& cut : cuts) {
    if (!(cut.at.value < t)) break;
    if (cut.at.value <= t - cut.wallLength.value) {
      t -= cut.wallLength.value;  // the moment came after this stretch was over
    } else {
      t = cut.at.value;  // inside the stretch that was left out
      break;
    }
  }
  if (t <= details.length.value) return t;
  return std::nullopt;
}

}  // namespace tallowmere::RecordTime
