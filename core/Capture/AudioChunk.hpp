#pragma once

#include <vector>

namespace tallowmere {

// Mono float audio as it leaves a lane's ring: the host-clock time of the first sample, the
// rate and the samples (nominally -1 ... 1), and the seconds of audio the source could not deliver
// just before this chunk (`ChunkRing::noteLost`).
struct AudioChunk {
  double hostSeconds = 0;
  double sampleRate = 0;
  std::vector<float> samples;
  double lostSecondsBefore = 0;
  bool operator==(const AudioChunk&) const = default;
};

}  // namespace tallowmere
