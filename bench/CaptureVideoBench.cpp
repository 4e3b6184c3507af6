#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <thread>
#include <vector>

#include "base/Clock.hpp"
#include "bench/CaptureBenchSupport.hpp"
#include "core/Capture/ChunkRing.hpp"
#include "core/Capture/RecordingSession.hpp"
#include "core/Capture/ScreenWriter.hpp"

namespace {

using namespace capturebench;

class ShowingScreen final : public ScreenSource {
 public:
  ImageHandler onImage;
  std::expected<ScreenFormat, SourceFailure> start(const ScreenQualitySet&, ImageHandler images,
                                                   EventHandler) override {
    onImage = std::move(images);
    return ScreenFormat{2560, 1440, 1280, 720};
  }
  void stop() override { onImage = nullptr; }
};

// Pictures with something moving in them, so that the encoder has work in every one.
std::vector<std::shared_ptr<const PixelBuffer>> moving(int width, int height, int count) {
  std::vector<std::shared_ptr<const PixelBuffer>> pictures;
  for (int n = 0; n < count; ++n) {
    auto p = std::make_shared<PixelBuffer>();
    p->width = width;
    p->height = height;
    p->bytesPerRow = width * 4;
    p->bytes.resize(std::size_t(p->bytesPerRow) * height);
    for (int y = 0; y < height; ++y)
      for (int x = 0; x < width; ++x) {
        auto* px = &p->bytes[std::size_t(y) * p->bytesPerRow + std::size_t(x) * 4];
        px[0] = std::uint8_t(x + n * 7);
        px[1] = std::uint8_t(y + n * 3);
        px[2] = std::uint8_t((x / 16) ^ (y / 16) ^ n);
        px[3] = 255;
      }
    pictures.push_back(std::move(p));
  }
  return pictures;
}

// The work of recording, per second of recording: two audio tracks and the screen at 1280 x 720,
// 15 pictures a second, beaten every 50 ms in real time (so the encoder keeps pace, as live).
// The time is the whole process's CPU time, the encoder's thread included; the counter
// `cpu_per_recorded_second` is the share of one core the recording takes.
void recordingWithTwoAudioTracksAndTheScreen(benchmark::State& state) {
  const auto folder = temporaryFolder("tallowmere-bench-recording");
  auto screen = std::make_shared<ShowingScreen>();
  auto engine = std::make_shared<BenchEngine>(screen);
  auto clock = std::make_shared<base::ManualClock>();
  auto session = RecordingSession::make(folder / "one", sessionDependencies(engine, clock));
  if (!session->start(true, true, true, false) || !screen->onImage) {
    state.SkipWithError("start failed");
    return;
  }
  const auto pictures = moving(1280, 720, 8);
  std::vector<float> samples(2'400, 0.25f);
  double host = std::chrono::duration<double>(clock->uptime()).count();
  std::size_t beats = 0;
  auto next = std::chrono::steady_clock::now();
  for (auto _ : state) {
    engine->microphone->ring->push(host, 48'000, samples);
    engine->system->ring->push(host, 48'000, samples);
    screen->onImage(ScreenImage{pictures[beats % pictures.size()], host});
    clock->advance(std::chrono::milliseconds(50));
    host += 0.05;
    session->tick();
    ++beats;
    next += std::chrono::milliseconds(50);
    std::this_thread::sleep_until(next);  // costs no CPU: only the work counts
  }
  state.counters["cpu_per_recorded_second"] =
      benchmark::Counter(double(beats) * 0.05, benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
  session->finish(RecordingDetails::EndReason::finished);
  fs::remove_all(folder);
}
BENCHMARK(recordingWithTwoAudioTracksAndTheScreen)
    ->MeasureProcessCPUTime()
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);

// How many 1920 x 1080 pictures a second the movie writer scales and encodes, handed over as
// fast as it takes them.
void movieEncodingAt1080p(benchmark::State& state) {
  const auto folder = temporaryFolder("tallowmere-bench-movie");
  const auto pictures = moving(1920, 1080, 8);
  const auto quality = ScreenQualitySet::of(ScreenQuality::balanced);
  std::int64_t encoded = 0;
  for (auto _ : state) {
    auto writer = ScreenWriter::create(folder / "screen.mp4", ScreenFormat{1920, 1080, 1920, 1080}, quality, 60);
    if (!writer) {
      state.SkipWithError("the writer did not start");
      break;
    }
    const int count = 60;
    for (int i = 0; i < count; ++i)
      while (!(*writer)->append(pictures[std::size_t(i) % pictures.size()], i / 15.0))
        if ((*writer)->hasFailed()) break;
    (*writer)->finish(count / 15.0);
    encoded += count;
  }
  state.SetItemsProcessed(encoded);
  fs::remove_all(folder);
}
BENCHMARK(movieEncodingAt1080p)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
