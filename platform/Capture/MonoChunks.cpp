/*
 * Cuts interleaved audio into timed mono pieces no longer than the scratch space.
 */
#include "platform/Capture/MonoChunks.hpp"

#include <algorithm>
#include <cstddef>

namespace tallowmere::platform {

void pushMono(std::span<const float> interleaved, int channels, double hostSeconds, double sampleRate,
              std::span<float> scratch, const ChunkPush& push) {
  // An empty scratch would keep the loop below from advancing; the negated comparison also turns
  // away a NaN rate.
  if (channels < 1 || scratch.empty() || !(sampleRate > 0)) return;
  const std::size_t width = std::size_t(channels);
  const std::size_t frames = interleaved.size() / width;
  for (std::size_t first = 0; first < frames; first += scratch.size()) {
    const std::size_t count = std::min(scratch.size(), frames - first);
    // With 480 scratch frames at 48,000 Hz, the second piece is stamped 0.01 s after the first.
    const double at = hostSeconds + double(first) / sampleRate;
    if (width == 1) {
      push(at, sampleRate, interleaved.subspan(first, count));
      continue;
    }
    for (std::size_t i = 0; i < count; ++i) {
      const float* frame = interleaved.data() + (first + i) * width;
      scratch[i] = (frame[0] + frame[1]) * 0.5f;
    }
    push(at, sampleRate, scratch.first(count));
  }
}

}  // namespace tallowmere::platform
