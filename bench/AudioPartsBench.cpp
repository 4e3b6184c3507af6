// Converting one 600 s part of a 48 kHz mono track into the upload format (16 kHz mono AAC at
// 32 kbit/s in .m4a), beside the ffmpeg command line doing the same conversion of the same file
// in the same run. Needs the `ffmpeg` program on the PATH for the second figure.
#include <benchmark/benchmark.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <numbers>
#include <random>
#include <string>
#include <vector>

#include "bench/RunFolder.hpp"
#include "core/Capture/CAFWriter.hpp"
#include "core/Transcription/Audio/AudioParts.hpp"

namespace {

namespace fs = std::filesystem;
using tallowmere::CAFWriter;
namespace Parts = tallowmere::AudioParts;

constexpr double rate = 48000;
constexpr int seconds = 600;

// Speech-like enough for the encoder: two tones that wander, with a little noise.
struct Fixture {
  Fixture() {
    folder = bench::runFolder("tallowmere-parts-bench");
    auto writer = CAFWriter::create(folder / "microphone.caf", rate).value();
    std::mt19937 noise(7);
    std::uniform_int_distribution<int> hiss(-300, 300);
    std::vector<std::int16_t> second(static_cast<std::size_t>(rate));
    for (int s = 0; s < seconds; ++s) {
      for (std::size_t i = 0; i < second.size(); ++i) {
        const double t = s + double(i) / rate;
        const double v = 6000 * std::sin(2 * std::numbers::pi * (180 + 40 * std::sin(t)) * t) +
                         3000 * std::sin(2 * std::numbers::pi * 1200 * t) + hiss(noise);
        second[i] = static_cast<std::int16_t>(v);
      }
      (void)writer->append(second);
    }
    (void)writer->finish();
    track = *Parts::inspect(folder / "microphone.caf");
  }
  ~Fixture() { fs::remove_all(folder); }

  fs::path folder;
  Parts::TrackFile track;
};

Fixture& fixture() {
  static Fixture shared;
  return shared;
}

void BM_ConvertPartInProcess(benchmark::State& state) {
  auto& f = fixture();
  const Parts::PlannedPart part{0, 0, f.track.frames};
  for (auto _ : state) {
    auto heard = Parts::convert(f.track, part, f.folder / "engine" / "microphone-part-0.m4a");
    if (!heard || !*heard) state.SkipWithError("conversion failed");
  }
  state.counters["audioSecondsPerSecond"] =
      benchmark::Counter(seconds * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ConvertPartInProcess)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_ConvertPartWithFFmpegCommandLine(benchmark::State& state) {
  auto& f = fixture();
  const std::string command = "ffmpeg -nostdin -hide_banner -loglevel error -y -i '" +
                              (f.folder / "microphone.caf").string() + "' -ac 1 -ar 16000 -c:a aac -b:a 32k -f ipod '" +
                              (f.folder / "cli.m4a").string() + "'";
  for (auto _ : state)
    if (std::system(command.c_str()) != 0) state.SkipWithError("the ffmpeg command line failed (is it installed?)");
  state.counters["audioSecondsPerSecond"] =
      benchmark::Counter(seconds * double(state.iterations()), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ConvertPartWithFFmpegCommandLine)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
