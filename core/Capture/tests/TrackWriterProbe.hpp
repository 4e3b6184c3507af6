#pragma once

#include <cstdint>

#include "core/Capture/TrackWriter.hpp"

namespace tallowmere {

// What tests read of a track writer that the program never asks for; the writer names this class
// its friend, so that its public face is what the program uses.
class TrackWriterProbe {
 public:
  explicit TrackWriterProbe(const TrackWriter& writer) : writer_(writer) {}
  // Frames added (positive) or taken out (negative) in all to keep a drifting device in step.
  std::int64_t driftFrames() const { return writer_.driftFrames_; }

 private:
  const TrackWriter& writer_;
};

inline TrackWriterProbe probeOf(const TrackWriter& writer) { return TrackWriterProbe(writer); }

}  // namespace tallowmere
