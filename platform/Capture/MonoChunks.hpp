#pragma once

#include <functional>
#include <span>

namespace tallowmere::platform {

// Hands one mono chunk to the lane: the host time of its first sample, its rate and the
// samples. Answers false when the lane refused it (the lane counts refusals itself).
using ChunkPush = std::function<bool(double hostSeconds, double sampleRate, std::span<const float> samples)>;

// Mixes interleaved float frames down to mono (the mean of the first two channels; further
// channels are left out) and pushes them in pieces of at most `scratch.size()` frames, each with
// the host time of its own first frame. A trailing partial frame is ignored. Mono input is
// pushed in place; otherwise `scratch` receives the mix, so nothing is allocated.
void pushMono(std::span<const float> interleaved, int channels, double hostSeconds, double sampleRate,
              std::span<float> scratch, const ChunkPush& push);

}  // namespace tallowmere::platform
