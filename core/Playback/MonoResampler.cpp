/*
 * Resamples mono float audio through one libswresample context that each object owns. Pieces go
 * through convert in stream order, then flush once after the last; both end in run, which appends
 * to the caller's vector. convertWhole does that whole sequence for a single block.
 */
#include "core/Playback/MonoResampler.hpp"

#include <cmath>
#include <cstdint>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

namespace tallowmere {

std::unique_ptr<MonoResampler> MonoResampler::make(int inputRate, int outputRate) {
  if (inputRate <= 0 || outputRate <= 0) return nullptr;
  AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
  SwrContext* context = nullptr;
  if (swr_alloc_set_opts2(&context, &mono, AV_SAMPLE_FMT_FLT, outputRate, &mono, AV_SAMPLE_FMT_FLT, inputRate, 0,
                          nullptr) < 0)
    return nullptr;
  if (swr_init(context) < 0) {
    // No object owns the context yet, so it has to be freed here.
    swr_free(&context);
    return nullptr;
  }
  return std::unique_ptr<MonoResampler>(new MonoResampler(context, inputRate, outputRate));
}

MonoResampler::MonoResampler(SwrContext* context, int inputRate, int outputRate)
    : context_(context), inputRate_(inputRate), outputRate_(outputRate) {}

MonoResampler::~MonoResampler() { swr_free(&context_); }

bool MonoResampler::convert(std::span<const float> input, std::vector<float>& output) {
  // Must not reach run: an empty span may have a null pointer, and swr_convert takes null input as
  // the end of the stream.
  if (input.empty()) return true;
  return run(input.data(), int(input.size()), output);
}

bool MonoResampler::flush(std::vector<float>& output) { return run(nullptr, 0, output); }

bool MonoResampler::run(const float* input, int count, std::vector<float>& output) {
  const int room = swr_get_out_samples(context_, count) + 64;
  if (room <= 0) return room == 0;
  const std::size_t before = output.size();
  // Grows to the estimate first, then cuts back to what was made: with 100 samples before, room
  // for 500 and 470 made, 570 remain. On failure the earlier 100 are left.
  output.resize(before + std::size_t(room));
  auto* out = reinterpret_cast<std::uint8_t*>(output.data() + before);
  const auto* in = reinterpret_cast<const std::uint8_t*>(input);
  const int made = swr_convert(context_, &out, room, input ? &in : nullptr, count);
  output.resize(before + std::size_t(made > 0 ? made : 0));
  return made >= 0;
}

std::optional<std::vector<float>> MonoResampler::convertWhole(std::span<const float> input, int inputRate,
                                                             int outputRate) {
  auto resampler = make(inputRate, outputRate);
  if (!resampler) return std::nullopt;
  std::vector<float> output;
  if (!resampler->convert(input, output) || !resampler->flush(output)) return std::nullopt;
  return output;
}

}  // namespace tallowmere
