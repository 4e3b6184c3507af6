#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

extern "C" {
#include <libswscale/swscale.h>
}

#include "core/Capture/PixelBuffer.hpp"
#include "platform/Capture/PixelScaling.hpp"

// Bringing a grabbed screen to the recording's size, beside a plain copy of the same bytes (the
// physical reference: every byte of the grab must be read once) and beside libswscale doing the
// same work. The pairs run interleaved, picture by picture, so that a busy machine weighs on both
// alike; the counters give each side's milliseconds a picture and the ratio to the copy.
namespace {

using tallowmere::PixelBuffer;
using tallowmere::platform::scaleInto;

// A screen with text-like detail: every pixel differs from its neighbours.
std::vector<std::uint8_t> screen(int width, int height) {
  std::vector<std::uint8_t> bytes(std::size_t(width) * std::size_t(height) * 4);
  std::uint32_t state = 12345;
  for (auto& byte : bytes) {
    state = state * 1103515245u + 12345u;
    byte = std::uint8_t(state >> 24);
  }
  return bytes;
}

double millisecondsOf(const auto& work) {
  const auto begun = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - begun).count();
}

// Our scaling of a 2560 x 1440 screen to `toWidth` x `toHeight`, with the copy interleaved.
void screenScaledBesideACopy(benchmark::State& state) {
  const int width = 2560, height = 1440;
  const int toWidth = int(state.range(0)), toHeight = int(state.range(1));
  const auto pixels = screen(width, height);
  std::vector<std::uint8_t> copy(pixels.size());
  PixelBuffer out;
  out.width = toWidth;
  out.height = toHeight;
  double scaled = 0, copied = 0;
  for (auto _ : state) {
    copied += millisecondsOf([&] { std::memcpy(copy.data(), pixels.data(), pixels.size()); });
    benchmark::DoNotOptimize(copy.data());
    scaled += millisecondsOf([&] { scaleInto(pixels.data(), width, height, width * 4, out); });
    benchmark::DoNotOptimize(out.bytes.data());
  }
  const double n = double(state.iterations());
  state.counters["scale_ms"] = scaled / n;
  state.counters["copy_ms"] = copied / n;
  state.counters["ratio_to_copy"] = scaled / copied;
}
BENCHMARK(screenScaledBesideACopy)
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Args({1366, 768})
    ->Unit(benchmark::kMillisecond);

// libswscale at the same work (BGRA to BGRA, area averaging), interleaved with our own.
void libswscaleBesideOurScaling(benchmark::State& state) {
  const int width = 2560, height = 1440;
  const int toWidth = int(state.range(0)), toHeight = int(state.range(1));
  const auto pixels = screen(width, height);
  SwsContext* context = sws_getContext(width, height, AV_PIX_FMT_BGRA, toWidth, toHeight, AV_PIX_FMT_BGRA, SWS_AREA,
                                       nullptr, nullptr, nullptr);
  if (!context) {
    state.SkipWithError("no scaler");
    return;
  }
  std::vector<std::uint8_t> theirs(std::size_t(toWidth) * std::size_t(toHeight) * 4);
  PixelBuffer ours;
  ours.width = toWidth;
  ours.height = toHeight;
  double library = 0, own = 0;
  for (auto _ : state) {
    library += millisecondsOf([&] {
      const std::uint8_t* source[1] = {pixels.data()};
      const int sourceStride[1] = {width * 4};
      std::uint8_t* target[1] = {theirs.data()};
      const int targetStride[1] = {toWidth * 4};
      sws_scale(context, source, sourceStride, 0, height, target, targetStride);
    });
    benchmark::DoNotOptimize(theirs.data());
    own += millisecondsOf([&] { scaleInto(pixels.data(), width, height, width * 4, ours); });
    benchmark::DoNotOptimize(ours.bytes.data());
  }
  sws_freeContext(context);
  const double n = double(state.iterations());
  state.counters["libswscale_ms"] = library / n;
  state.counters["ours_ms"] = own / n;
  state.counters["ours_to_libswscale"] = own / library;
}
BENCHMARK(libswscaleBesideOurScaling)->Args({1280, 720})->Args({1920, 1080})->Unit(benchmark::kMillisecond);

}  // namespace
