#include "core/App/RecordingPump.hpp"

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
  for (std::int64_t ahead = 1; ahead < longest; ++ahead)
    if (callsIn(onBeat + ahead, activity, panelIsShown)) return ahead;
  return activity.isRecordingOrPaused() ? longest : 1;
}

}  // namespace tallowmere::RecordingPump
