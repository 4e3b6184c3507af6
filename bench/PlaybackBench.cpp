#include <benchmark/benchmark.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <filesystem>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

#include "bench/PairedRounds.hpp"
#include "core/Capture/CAFWriter.hpp"
#include "core/Playback/EnginePlayback.hpp"
#include "core/Playback/tests/PlaybackProbes.hpp"
#include "core/Playback/tests/VirtualAudioSink.hpp"

namespace {

namespace fs = std::filesystem;
using namespace tallowmere;

// A record of two tracks of `seconds` at the given rates, in a fresh folder.
std::vector<fs::path> twoTracks(const fs::path& folder, double seconds, double microphoneRate, double systemRate) {
  fs::remove_all(folder);
  fs::create_directories(folder);
  std::vector<fs::path> urls;
  for (auto [name, rate] : {std::pair{"microphone.caf", microphoneRate}, std::pair{"system.caf", systemRate}}) {
    auto writer = CAFWriter::create(folder / name, rate);
    std::vector<std::int16_t> samples(std::size_t(seconds * rate));
    for (std::size_t k = 0; k < samples.size(); ++k) samples[k] = std::int16_t(8000 * std::sin(double(k) * 0.05));
    (void)(*writer)->append(samples);
    (void)(*writer)->finish();
    urls.push_back(folder / name);
  }
  return urls;
}

// A record of two tracks playing into a sink that pulls 10 ms blocks, as a sound server asks for
// them: the engine decodes, converts and mixes.
struct PlaybackBenchRecord {
  std::filesystem::path folder;
  std::shared_ptr<VirtualAudioSink> sink = std::make_shared<VirtualAudioSink>(48000, 0, 480);
  EnginePlayback engine{sink};
  bool playing = false;

  PlaybackBenchRecord(const std::string& name, double systemRate)
      : folder(fs::temp_directory_path() / ("tallowmere-bench-playback-" + name + "-" + std::to_string(::getpid()))) {
    const auto tracks = twoTracks(folder, 600, 48000, systemRate);
    playing = engine.load(tracks) && engine.play(0, std::nullopt, [] {});
    if (playing) probeOf(engine).waitUntilQueuedWorkRan();
  }
  ~PlaybackBenchRecord() {
    engine.stop();
    fs::remove_all(folder);
  }
};

// One second of playback of a two-track record whose system track is at 44.1 kHz, converted on
// the way, beside one whose tracks are both at the sink's 48 kHz, taking turns (goal: at most 1.3
// times as long). The time of a step is the second's work in the engine, as the sink pulls it.
void playbackSecondOfTwoTracks(benchmark::State& state) {
  PlaybackBenchRecord converted("converted", 44100);
  PlaybackBenchRecord same("same", 48000);
  if (!converted.playing || !same.playing) return state.SkipWithError("the record did not play");
  // Rounds of a tenth of a second keep every step within the ten minutes of the tracks.
  bench::runPaired(state, {[&] { converted.sink->advance(48000); }}, {[&] { same.sink->advance(48000); }},
                   {.roundSeconds = 0.1, .goal = 1.3});
}
BENCHMARK(playbackSecondOfTwoTracks)->Iterations(1)->UseManualTime()->Unit(benchmark::kMillisecond);

// A sink that starts at once and pulls its first block as soon as it starts, as a sound server
// asks for its first buffer: the time from `play` to the first block written.
class FirstBlockSink final : public AudioSink {
 public:
  int sampleRate() const override { return 48000; }
  std::expected<void, Failure> start(Render render, Broken) override {
    std::vector<float> block(480);
    render(block, 0);
    {
      std::lock_guard guard(mutex_);
      running_ = true;
      written_ = true;
    }
    changed_.notify_all();
    return {};
  }
  void pause() override {
    std::lock_guard guard(mutex_);
    running_ = false;
  }
  bool isRunning() const override {
    std::lock_guard guard(mutex_);
    return running_;
  }
  std::int64_t heardFrames() const override { return 0; }
  void waitForFirstBlock() {
    std::unique_lock guard(mutex_);
    changed_.wait(guard, [this] { return written_; });
    written_ = false;
  }

 private:
  mutable std::mutex mutex_;
  std::condition_variable changed_;
  bool running_ = false;
  bool written_ = false;
};

void playToFirstBlockWritten(benchmark::State& state) {
  const auto folder = fs::temp_directory_path() / ("tallowmere-bench-first-" + std::to_string(::getpid()));
  const auto tracks = twoTracks(folder, 600, 48000, 16000);
  auto sink = std::make_shared<FirstBlockSink>();
  EnginePlayback engine(sink);
  (void)engine.load(tracks);
  double from = 0;
  for (auto _ : state) {
    from = std::fmod(from + 37.3, 590);  // a new place each time: the files must be sought
    const auto started = std::chrono::steady_clock::now();
    (void)engine.play(from, std::nullopt, [] {});
    sink->waitForFirstBlock();
    state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
    engine.stop();
    probeOf(engine).waitUntilQueuedWorkRan();
  }
  fs::remove_all(folder);
}
BENCHMARK(playToFirstBlockWritten)->UseManualTime()->Unit(benchmark::kMicrosecond);

}  // namespace
