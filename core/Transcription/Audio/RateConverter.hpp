#pragma once

#include <memory>
#include <span>
#include <vector>

struct SwrContext;

namespace tallowmere {

// Converts mono floating samples from one rate to another, chunk by chunk. The filter's state runs
// on from one chunk to the next, so a stream cut into chunks converts as one.
class RateConverter {
 public:
  // Nothing when either rate is not a positive whole number of hertz FFmpeg accepts.
  static std::unique_ptr<RateConverter> make(int fromRate, int toRate);
  ~RateConverter();
  RateConverter(const RateConverter&) = delete;
  RateConverter& operator=(const RateConverter&) = delete;

  // The converted samples of `samples`; the converter may hold a few back until the next chunk.
  // Empty on a failure of the converter, which then sets `failed`.
  std::vector<float> convert(std::span<const float> samples);
  // What the converter still holds, at the end of a stream.
  std::vector<float> drain();
  bool failed() const { return failed_; }

 private:
  RateConverter(SwrContext* context, int fromRate, int toRate);
  std::vector<float> run(const float* samples, int count);

  SwrContext* context_;
  int fromRate_;
  int toRate_;
  bool failed_ = false;
};

}  // namespace tallowmere
