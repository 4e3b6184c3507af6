/*
 * Lets a RecordingSession run without audio hardware or waiting for real time. sessionDependencies
 * puts a BenchEngine, a hand-moved clock and silent services into one Dependencies value. When a
 * source is started it keeps the ring it is given, and the benchmark pushes samples into that ring
 * between ticks. Engine and clock are shared pointers, so the benchmark keeps its own copies and
 * works on the same objects as the session.
 */
#pragma once

// The stand-ins the capture benchmarks record through: audio sources whose rings the benchmark
// fills itself, an optional screen, plenty of disk and a log that writes nothing.

#include <filesystem>
#include <memory>
#include <string>

#include "base/Clock.hpp"
#include "bench/RunFolder.hpp"
#include "core/Capture/AudioSource.hpp"
#include "core/Capture/CameraDevice.hpp"
#include "core/Capture/CameraSource.hpp"
#include "core/Capture/CaptureEngine.hpp"
#include "core/Capture/CapturePermissions.hpp"
#include "core/Capture/ChunkRing.hpp"
#include "core/Capture/DiskSpace.hpp"
#include "core/Capture/RecordingSession.hpp"
#include "core/Capture/ScreenSource.hpp"
#include "core/Capture/SessionClock.hpp"
#include "core/Capture/SleepGuard.hpp"
#include "core/Capture/SourceFormat.hpp"
#include "packages/logging/Log.hpp"

namespace capturebench {

using namespace tallowmere;
namespace fs = std::filesystem;

class QuietSystemLog final : public marlowgate::SystemLog {
 public:
  bool isEnabled(marlowgate::LogLevel) const override { return false; }
  void write(std::string_view, std::string_view, marlowgate::LogLevel, std::string_view) override {}
};

// Hands its ring to the benchmark, which pushes the audio.
class PushSource final : public AudioSource {
 public:
  // Null before start and again after stop, so samples can be pushed only between the two.
  std::shared_ptr<ChunkRing> ring;
  [[nodiscard]] std::expected<SourceFormat, SourceFailure> start(std::shared_ptr<ChunkRing> into,
                                                                 EventHandler) override {
    ring = std::move(into);
    // Pushed audio has to match this rate: a beat of 50 ms is 48,000 x 0.05 = 2,400 samples.
    return SourceFormat{48'000, AudioDeviceKind::builtIn};
  }
  void stop() override { ring.reset(); }
};

// Two audio sources; the screen is allowed only when one is given.
class BenchEngine final : public CaptureEngine {
 public:
  explicit BenchEngine(std::shared_ptr<ScreenSource> screen = nullptr) : screen_(std::move(screen)) {}

  // Made with the engine, not in makeSource, so the benchmark can reach the very objects the
  // session starts.
  std::shared_ptr<PushSource> microphone = std::make_shared<PushSource>();
  std::shared_ptr<PushSource> system = std::make_shared<PushSource>();
  MicrophonePermission microphonePermission() const override { return MicrophonePermission::allowed; }
  bool requestMicrophonePermission() override { return true; }
  std::shared_ptr<AudioSource> makeSource(RecordingSource s) override {
    // Every source other than the microphone gets the system one.
    return s == RecordingSource::microphone ? microphone : system;
  }
  bool hasBuiltInInput() const override { return true; }
  ScreenPermission screenPermission() const override {
    // Follows the same pointer that makeScreenSource returns, so permission is never reported as
    // allowed with a null screen behind it.
    return screen_ ? ScreenPermission::allowed : ScreenPermission::notGranted;
  }
  void requestScreenPermission() override {}
  std::shared_ptr<ScreenSource> makeScreenSource() override { return screen_; }
  CameraPermission cameraPermission() const override { return CameraPermission::refused; }
  bool requestCameraPermission() override { return false; }
  std::vector<CameraDevice> cameras() const override { return {}; }
  std::shared_ptr<CameraSource> makeCameraSource() override { return nullptr; }

 private:
  std::shared_ptr<ScreenSource> screen_;
};

class PlentyOfDisk final : public DiskSpace {
 public:
  // The same 100 GB for every path, however much the run has already written.
  std::optional<std::int64_t> freeBytes(const base::files::Path&) const override { return 100'000'000'000; }
};

inline fs::path temporaryFolder(const char* name) { return bench::runFolder(name); }

// A session's dependencies over the engine and a clock the benchmark moves.
inline RecordingSession::Dependencies sessionDependencies(std::shared_ptr<CaptureEngine> engine,
                                                          std::shared_ptr<base::ManualClock> clock) {
  RecordingSession::Dependencies d;
  d.engine = std::move(engine);
  // Session time stands still until the benchmark advances the manual clock underneath.
  d.clock = std::make_shared<SystemClock>(std::move(clock));
  d.log = std::make_shared<marlowgate::Log>(
      marlowgate::FixedText("app.tallowmere"), nullptr, [] { return marlowgate::Timestamp{}; }, nullptr,
      std::make_shared<QuietSystemLog>());
  d.sleepGuard = std::make_shared<NoSleepGuard>();
  d.disk = std::make_shared<PlentyOfDisk>();
  // A fixed offset of zero keeps the machine's time zone out of the results.
  d.utcOffset = [](base::Clock::WallTime) { return 0; };
  return d;
}

}  // namespace capturebench
