#pragma once

#include <variant>
#include <vector>

#include "core/Formats/RecordingPeople.hpp"

namespace tallowmere {

// When an attendee has been heard often enough for their voice to be told apart later: marks
// count only when they lie at least `spacing` seconds after the previous counted mark, and
// `cap` counted marks make the attendee well sampled. Pure.
namespace MarkSampling {

inline constexpr double spacing = 60.0;
inline constexpr int cap = 3;

// What one speaking click did to the attendee's level.
struct LevelReached {
  int level = 0;  // the new level, 1 to `cap`
  bool operator==(const LevelReached&) const = default;
};
struct WithinSpacing {
  bool operator==(const WithinSpacing&) const = default;
};
struct AlreadySampled {
  bool operator==(const AlreadySampled&) const = default;
};
using Outcome = std::variant<LevelReached, WithinSpacing, AlreadySampled>;

// The level (0 to `cap`) of the times of an attendee's present marks, in any order.
int level(std::vector<double> times);
// The level of the marks' times: the meeting window, its usage events and the diagnostics count alike.
int levelOf(const std::vector<RecordingMark>& marks);

Outcome outcome(int levelBefore, int levelAfter);

}  // namespace MarkSampling
}  // namespace tallowmere
