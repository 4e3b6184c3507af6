#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tallowmere::platform {

// Decodes an MPEG-4 audio file held in memory (a spoken description as the service keeps it) into
// mono float samples at the given rate. Only the MPEG-4 demuxer reads it, from the bytes alone:
// nothing is opened on disk or the network, and references to other files are not followed.
// None when the bytes are not such a file or hold no audio that decodes.
struct DecodedAudio {
  int sampleRate = 0;
  std::vector<float> samples;
};

std::optional<DecodedAudio> decodeMPEG4Audio(std::span<const std::uint8_t> bytes, int sampleRate);

}  // namespace tallowmere::platform
