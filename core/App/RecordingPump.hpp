#pragma once

#include <cstdint>

#include "core/Environment/RecordingActivity.hpp"

namespace tallowmere {

// The rule of the recording beat: the shell's timer beats 30 times a second while a recording
// runs or is paused, and asks on each beat whether the model should look at the session.
// Live meters need every beat while the panel is open; otherwise a tenth of a second is close
// enough, and a paused recording only needs to notice within a second that it ended by itself.
namespace RecordingPump {

inline constexpr int beatsPerSecond = 30;

bool callsIn(std::int64_t onBeat, const RecordingActivity& activity, bool panelIsShown);

}  // namespace RecordingPump
}  // namespace tallowmere
