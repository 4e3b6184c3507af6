#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace tallowmere::testing {

// What any other program would find in an audio file: read back through FFmpeg's own demuxers
// and decoders.
struct DecodedAudio {
  std::string codec;      // FFmpeg's codec name: "aac", "pcm_s16le"
  std::string container;  // the demuxer that recognised the file
  int sampleRate = 0;
  int channels = 0;
  std::int64_t samples = 0;  // decoded, after the container's edit list
  double seconds() const { return sampleRate > 0 ? static_cast<double>(samples) / sampleRate : 0; }
  double payloadBitsPerSecond = 0;  // the compressed packets' bits over the decoded duration
  double peak = 0;                  // largest decoded magnitude, 0…1
};

std::optional<DecodedAudio> decodeAudioFile(const std::filesystem::path& path);

}  // namespace tallowmere::testing
