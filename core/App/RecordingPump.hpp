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

// How many beats after `onBeat` the next one comes that calls the refresh (at least 1): the timer
// need not wake between them, so a recording with the panel hidden wakes the program 10 times a
// second instead of 30, and a paused one once. Nothing recording: 1 (the timer stops anyway).
std::int64_t beatsToNextCall(std::int64_t onBeat, const RecordingActivity& activity, bool panelIsShown);

}  // namespace RecordingPump
}  // namespace tallowmere
