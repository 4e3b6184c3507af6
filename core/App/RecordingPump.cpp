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

}  // namespace tallowmere::RecordingPump
