#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <vector>

#include "base/Clock.hpp"
#include "core/Capture/ChunkRing.hpp"
#include "core/Capture/RecordingSession.hpp"
#include "packages/logging/Log.hpp"

namespace {

using namespace tallowmere;
namespace fs = std::filesystem;

class QuietSystemLog : public marlowgate::SystemLog {
 public:
  bool isEnabled(marlowgate::LogLevel) const override { return false; }
  void write(std::string_view, std::string_view, marlowgate::LogLevel, std::string_view) override {}
};

class BenchSource final : public AudioSource {
 public:
  std::shared_ptr<ChunkRing> ring;
  std::expected<SourceFormat, SourceFailure> start(std::shared_ptr<ChunkRing> into, EventHandler) override {
    ring = std::move(into);
    return SourceFormat{48'000, AudioDeviceKind::builtIn};
  }
  void stop() override { ring.reset(); }
};

class BenchEngine final : public CaptureEngine {
 public:
  std::shared_ptr<BenchSource> microphone = std::make_shared<BenchSource>();
  std::shared_ptr<BenchSource> system = std::make_shared<BenchSource>();
  MicrophonePermission microphonePermission() const override { return MicrophonePermission::allowed; }
  bool requestMicrophonePermission() override { return true; }
  std::shared_ptr<AudioSource> makeSource(RecordingSource s) override {
    return s == RecordingSource::microphone ? microphone : system;
  }
  bool hasBuiltInInput() const override { return true; }
  ScreenPermission screenPermission() const override { return ScreenPermission::notGranted; }
  void requestScreenPermission() override {}
  std::shared_ptr<ScreenSource> makeScreenSource() override { return nullptr; }
  CameraPermission cameraPermission() const override { return CameraPermission::refused; }
  bool requestCameraPermission() override { return false; }
  std::vector<CameraDevice> cameras() const override { return {}; }
  std::shared_ptr<CameraSource> makeCameraSource() override { return nullptr; }
};

class NoDisk final : public DiskSpace {
 public:
  std::optional<std::int64_t> freeBytes(const base::files::Path&) const override { return 100'000'000'000; }
};

fs::path temporaryFolder(const char* name) {
  std::string pattern = std::string("/tmp/") + name + "-XXXXXX";
  return ::mkdtemp(pattern.data());
}

// One 50 ms beat with two audio lanes, each delivering its 50 ms of 48 kHz audio.
void recordingBeatWithTwoAudioTracks(benchmark::State& state) {
  const auto folder = temporaryFolder("tallowmere-bench-beat");
  auto engine = std::make_shared<BenchEngine>();
  auto clock = std::make_shared<base::ManualClock>();
  RecordingSession::Dependencies d;
  d.engine = engine;
  d.clock = std::make_shared<SystemClock>(clock);
  d.log = std::make_shared<marlowgate::Log>(
      marlowgate::FixedText("app.tallowmere"), nullptr, [] { return marlowgate::Timestamp{}; }, nullptr,
      std::make_shared<QuietSystemLog>());
  d.sleepGuard = std::make_shared<NoSleepGuard>();
  d.disk = std::make_shared<NoDisk>();
  d.utcOffset = [](base::Clock::WallTime) { return 0; };
  auto session = RecordingSession::make(folder / "one", d);
  if (!session->start(true, true)) {
    state.SkipWithError("start failed");
    return;
  }
  std::vector<float> samples(2'400, 0.25f);
  double host = std::chrono::duration<double>(clock->uptime()).count();
  for (auto _ : state) {
    engine->microphone->ring->push(host, 48'000, samples);
    engine->system->ring->push(host, 48'000, samples);
    clock->advance(std::chrono::milliseconds(50));
    host += 0.05;
    session->tick();
  }
  session->discard();
  fs::remove_all(folder);
}
BENCHMARK(recordingBeatWithTwoAudioTracks)->Unit(benchmark::kMicrosecond);

}  // namespace
