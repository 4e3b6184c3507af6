#pragma once

#include <cstdint>

#include "core/Environment/RecordingActivity.hpp"

namespace tallowmere {

// The rule of the recording beat: the shell's timer beats 30 times a second while a recording
// runs or is paused, and asks on each beat whether the model should look at the session.
// Live meters need every beat while the panel is open, and a paused recording only needs to
// notice within a second that it ended by itself. With the panel hidden, what a person sees of a
// running recording (its clock in the tray and the meeting window, the length prompt's countdown)
// changes once a second, when the clock turns: the model looks just after each turn
// (`waitsForClockTurn`, `millisecondsToClockTurn`) rather than on every third beat, since each
// look wakes the program and repaints nothing new.
namespace RecordingPump {

inline constexpr int beatsPerSecond = 30;

bool callsIn(std::int64_t onBeat, const RecordingActivity& activity, bool panelIsShown);

// How many beats after `onBeat` the next one comes that calls the refresh (at least 1): the timer
// need not wake between them, so a recording with the panel hidden wakes the program 10 times a
// second instead of 30, and a paused one once. Nothing recording: 1 (the timer stops anyway).
std::int64_t beatsToNextCall(std::int64_t onBeat, const RecordingActivity& activity, bool panelIsShown);

// Whether the timer waits for the clock's next turn instead of counting beats: a recording that
// runs with the panel hidden.
bool waitsForClockTurn(const RecordingActivity& activity, bool panelIsShown);

// The look comes this long after the turn, so that a timer that fires a little early still finds
// the new second.
inline constexpr int clockTurnMarginMilliseconds = 10;
// Never sooner than this after the last look: a clock that stands still just before a turn (a
// cut under way) costs at most the ten looks a second of a beat rule.
inline constexpr int shortestClockWaitMilliseconds = 100;

// Milliseconds from now until just after the clock, which shows `elapsedNow` seconds (unrounded),
// turns to its next whole second.
int millisecondsToClockTurn(double elapsedNow);

}  // namespace RecordingPump
}  // namespace tallowmere
