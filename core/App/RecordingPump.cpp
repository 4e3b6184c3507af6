/*
 * Decides on which timer beats the model looks at a recording, and how long the timer may sleep
 * until then. beatsToNextCall searches ahead with callsIn, while millisecondsToClockTurn serves
 * the waits for which waitsForClockTurn answers true.
 */
#include "core/App/RecordingPump.hpp"

#include <algorithm>
#include <cmath>

namespace tallowmere::RecordingPump {

bool callsIn(std::int64_t onBeat, const RecordingActivity& activity, bool panelIsShown) {
  switch (activity.kind) {
    case RecordingActivity::Kind::recording:
      return panelIsShown || onBeat % 3 == 0;  // also true for negative multiples
    case RecordingActivity::Kind::paused:
      return onBeat % 30 == 0;
    case RecordingActivity::Kind::none:
      return false;
  }
  return false;
}

std::int64_t beatsToNextCall(std::int64_t onBeat, const RecordingActivity& activity, bool panelIsShown) {
  constexpr std::int64_t longest = beatsPerSecond;  // a paused recording's call comes within that
  // From beat 4 of a running recording with the panel hidden, 5 fails and 6 is a multiple of 3, so
  // the answer is 2.
  for (std::int64_t ahead = 1; ahead < longest; ++ahead)
    if (callsIn(onBeat + ahead, activity, panelIsShown)) return ahead;
  return activity.isRecordingOrPaused() ? longest : 1;
}

bool waitsForClockTurn(const RecordingActivity& activity, bool panelIsShown) {
  return activity.kind == RecordingActivity::Kind::recording && !panelIsShown;
}

int millisecondsToClockTurn(double elapsedNow) {
  constexpr int longest = 1000 + clockTurnMarginMilliseconds;
  // Converting a NaN or infinite wait to int is undefined, so such a reading gets the longest
  // wait.
  if (!std::isfinite(elapsedNow)) return longest;
  const double toTurn = std::floor(elapsedNow) + 1 - elapsedNow;  // (0, 1]
  // A hair under, so that a reading such as 1.01 s, held as 1.0100000000000000089, waits 990 ms.
  const int wait = static_cast<int>(std::ceil(toTurn * 1000 - 1e-6)) + clockTurnMarginMilliseconds;
  // At 12.97 s the turn is 30 ms off, 40 with the margin, which is raised to 100.
  return std::clamp(wait, shortestClockWaitMilliseconds, longest);
}

}  // namespace tallowmere::RecordingPump
