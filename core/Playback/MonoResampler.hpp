#pragma once

#include <memory>
#include <optional>
#include <span>
#include <vector>

struct SwrContext;

namespace tallowmere {

// Converts a stream of mono float samples from one rate to another with libswresample. The
// filter's state carries on from call to call, so a stream converted in pieces sounds as if
// converted whole; `flush` gives the samples the filter still holds at the end.
class MonoResampler {
 public:
  // Nothing when either rate is not a positive whole number of samples a second.
  static std::unique_ptr<MonoResampler> make(int inputRate, int outputRate);
  ~MonoResampler();
  MonoResampler(const MonoResampler&) = delete;
  MonoResampler& operator=(const MonoResampler&) = delete;

  int inputRate() const { return inputRate_; }
  int outputRate() const { return outputRate_; }

  // Appends the converted samples to `output`; false when the conversion failed.
  bool convert(std::span<const float> input, std::vector<float>& output);
  bool flush(std::vector<float>& output);

  // A whole block in one pass, flushed; nothing when the conversion cannot be made.
  static std::optional<std::vector<float>> convertWhole(std::span<const float> input, int inputRate, int outputRate);

 private:
  MonoResampler(SwrContext* context, int inputRate, int outputRate);
  bool run(const float* input, int count, std::vector<float>& output);

  SwrContext* context_;
  int inputRate_;
  int outputRate_;
};

}  // namespace tallowmere
