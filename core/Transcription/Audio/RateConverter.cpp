/*
 * Resamples mono float audio with libswresample. Chunks and the final drain take the same path and
 * differ only in the input pointer, which is null for the drain. A failure gives an empty result,
 * just as a chunk that yields no samples yet does, so callers tell the two apart by the failure
 * flag, which is never reset.
 */
#include "core/Transcription/Audio/RateConverter.hpp"

#include <cmath>
#include <limits>

extern "C" {
#include <libavutil/channel_layout.h>
#include <libavutil/samplefmt.h>
#include <libswresample/swresample.h>
}

namespace tallowmere {

std::unique_ptr<RateConverter> RateConverter::make(int fromRate, int toRate) {
  if (fromRate <= 0 || toRate <= 0) return nullptr;
  AVChannelLayout mono = AV_CHANNEL_LAYOUT_MONO;
  SwrContext* context = nullptr;
  if (swr_alloc_set_opts2(&context, &mono, AV_SAMPLE_FMT_FLT, toRate, &mono, AV_SAMPLE_FMT_FLT, fromRate, 0, nullptr) <
      0)
    return nullptr;
  if (swr_init(context) < 0) {
    swr_free(&context);
    return nullptr;
  }
  return std::unique_ptr<RateConverter>(new RateConverter(context, fromRate, toRate));
}

RateConverter::RateConverter(SwrContext* context, int fromRate, int toRate)
    : context_(context), fromRate_(fromRate), toRate_(toRate) {}

RateConverter::~RateConverter() { swr_free(&context_); }

std::vector<float> RateConverter::convert(std::span<const float> samples) {
  if (samples.empty()) return {};
  if (samples.size() > static_cast<std::size_t>(std::numeric_limits<int>::max() / 2)) {
    failed_ = true;
    return {};
  }
  return run(samples.data(), static_cast<int>(samples.size()));
}

std::vector<float> RateConverter::drain() { return run(nullptr, 0); }

std::vector<float> RateConverter::run(const float* samples, int count) {
  // Room for the exact ratio plus what the filter held back from earlier chunks.
  const auto held = swr_get_delay(context_, toRate_);
  // Computed as double because the product can pass the range of int: 300000 samples times 16000
  // is 4.8 billion. One second at 48 kHz needs 16000 samples at 16 kHz, plus the held ones and a
  // margin of 64.
  const double exact = std::ceil(static_cast<double>(count) * toRate_ / fromRate_);
  const int room = static_cast<int>(exact) + static_cast<int>(held) + 64;
  std::vector<float> output(static_cast<std::size_t>(room));
  auto* out = reinterpret_cast<std::uint8_t*>(output.data());
  const auto* in = reinterpret_cast<const std::uint8_t*>(samples);
  // A null input makes swresample flush its filter.
  const int made = swr_convert(context_, &out, room, samples ? &in : nullptr, count);
  if (made < 0) {
    failed_ = true;
    return {};
  }
  output.resize(static_cast<std::size_t>(made));
  return output;
}

}  // namespace tallowmere
