#pragma once

#include <vector>

namespace tallowmere {

// Mono float audio as it leaves a lane's ring: the host-clock time of the first sample, the
// rate and the samples (nominally -1 ... 1).
struct AudioChunk {
  double hostSeconds = 0;
  double sampleRate = 0;
  std::vector<float> samples;
  bool operator==(const AudioChunk&) const = default;
};

}  // namespace tallowmere
