#pragma once

#include <optional>
#include <span>

namespace tallowmere {

// The turn start to step to from the playhead, for the keys that move it from turn to turn.
// `starts` are the record's turn start times in ascending order.
namespace TurnStarts {

// How close after a turn's start a step back still goes to the turn before it.
inline constexpr double backGrace = 0.5;
// A start this close after the playhead is where the playhead already is.
inline constexpr double forwardGrace = 0.001;

// The last start more than `backGrace` before `seconds`, or 0.
double previous(double seconds, std::span<const double> starts);
// The first start more than `forwardGrace` after `seconds`, or nothing (the caller goes to the end).
std::optional<double> next(double seconds, std::span<const double> starts);

}  // namespace TurnStarts
}  // namespace tallowmere
