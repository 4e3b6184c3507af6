/*
 * Rates how well an attendee's voice is sampled from the spacing of their marks, and names what a
 * new mark changed.
 */
#include "core/Naming/MarkSampling.hpp"

#include <algorithm>

namespace tallowmere::MarkSampling {

// Marks at 0, 50, 70 and 125 give 2: 70 counts from 0, but 125 is just 55 after 70.
int level(std::vector<double> times) {
  if (times.empty()) return 0;
  std::sort(times.begin(), times.end());
  int counted = 1;
  double anchor = times.front();
  for (double time : times) {
    if (counted >= cap) break;
    if (time - anchor >= spacing) {
      ++counted;
      anchor = time;
    }
  }
  return counted;
}

int levelOf(const std::vector<RecordingMark>& marks) {
  std::vector<double> times;
  times.reserve(marks.size());
  for (const auto& mark : marks) times.push_back(mark.at.value);
  return level(std::move(times));
}

Outcome outcome(int levelBefore, int levelAfter) {
  if (levelAfter > levelBefore) return LevelReached{levelAfter};
  if (levelBefore >= cap) return AlreadySampled{};
  return WithinSpacing{};
}

}  // namespace tallowmere::MarkSampling
