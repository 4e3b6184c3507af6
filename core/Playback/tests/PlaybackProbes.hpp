#pragma once

#include "core/Playback/EnginePlayback.hpp"
#include "core/Playback/RecordPlayer.hpp"
#include "core/Playback/VideoPaneDivider.hpp"

namespace tallowmere {

// What tests read of the player, the engine and the video pane's divider that the program never asks
// for. Each names its probe its friend, so that its public face is what the program uses.

class EnginePlaybackProbe {
 public:
  explicit EnginePlaybackProbe(EnginePlayback& engine) : engine_(engine) {}
  // Returns once the work of the calls made before it has run on the engine's queue.
  void waitUntilQueuedWorkRan() {
    engine_.engineQueue_.sync([] {});
  }

 private:
  EnginePlayback& engine_;
};

class RecordPlayerProbe {
 public:
  explicit RecordPlayerProbe(const RecordPlayer& player) : player_(player) {}
  // Seconds the current moment has shown.
  double momentElapsed() const { return player_.momentElapsed_; }

 private:
  const RecordPlayer& player_;
};

class VideoPaneDividerProbe {
 public:
  explicit VideoPaneDividerProbe(const VideoPaneDivider& divider) : divider_(divider) {}
  bool dragging() const { return divider_.startHeight_.has_value(); }

 private:
  const VideoPaneDivider& divider_;
};

inline EnginePlaybackProbe probeOf(EnginePlayback& engine) { return EnginePlaybackProbe(engine); }
inline RecordPlayerProbe probeOf(const RecordPlayer& player) { return RecordPlayerProbe(player); }
inline VideoPaneDividerProbe probeOf(const VideoPaneDivider& divider) { return VideoPaneDividerProbe(divider); }

}  // namespace tallowmere
