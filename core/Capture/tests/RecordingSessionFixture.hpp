#pragma once

// Fakes and the fixture the recording-session tests share: sources driven by hand, a manual
// clock, a disk with as much free space as a test says, and a log that keeps every line.

#include <gtest/gtest.h>
#include <stdlib.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <functional>
#include <future>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/Clock.hpp"
#include "base/UUID.hpp"
#include "core/Capture/AudioSource.hpp"
#include "core/Capture/CameraDevice.hpp"
#include "core/Capture/CameraSource.hpp"
#include "core/Capture/CaptureEngine.hpp"
#include "core/Capture/CapturePermissions.hpp"
#include "core/Capture/ChunkRing.hpp"
#include "core/Capture/DiskSpace.hpp"
#include "core/Capture/PixelBuffer.hpp"
#include "core/Capture/RecordingSession.hpp"
#include "core/Capture/ScreenFormat.hpp"
#include "core/Capture/ScreenSource.hpp"
#include "core/Capture/SessionClock.hpp"
#include "core/Capture/SleepGuard.hpp"
#include "core/Capture/SourceFormat.hpp"
#include "core/Events/TallowmereEvent.hpp"
#include "packages/logging/Log.hpp"

namespace sessiontest {

using namespace tallowmere;
using marlowgate::Seconds;
using Source = RecordingDetails::Source;
using Cause = RecordingDetails::Silence::Cause;
using Ending = RecordingSession::Ending;
namespace fs = std::filesystem;
using std::chrono::milliseconds;
using std::chrono::seconds;

class SilentSystemLog : public marlowgate::SystemLog {
 public:
  bool isEnabled(marlowgate::LogLevel) const override { return false; }
  void write(std::string_view, std::string_view, marlowgate::LogLevel, std::string_view) override {}
};

// A source the test drives by hand: it fails or starts as told and hands its ring to the test.
class FakeSource final : public AudioSource {
 public:
  std::expected<SourceFormat, SourceFailure> result = SourceFormat{48'000, AudioDeviceKind::builtIn};
  std::shared_ptr<ChunkRing> ring;
  EventHandler onEvent;
  int starts = 0;
  int stops = 0;
  bool running = false;
  // What the capture thread still hands over while it winds down in `stop`.
  std::function<void(ChunkRing&)> lastWords;

  [[nodiscard]] std::expected<SourceFormat, SourceFailure> start(std::shared_ptr<ChunkRing> into,
                                                                 EventHandler handler) override {
    ++starts;
    if (!result) return std::unexpected(result.error());
    ring = std::move(into);
    onEvent = std::move(handler);
    running = true;
    return result;
  }
  void stop() override {
    ++stops;
    if (lastWords && ring) lastWords(*ring);
    running = false;
    ring.reset();
    onEvent = nullptr;
  }
};

// Holds a source's start or stop until the test opens it, as a slow device or desktop service
// does; the test learns when the source has come to it.
class Gate {
 public:
  // Called by the source, once.
  void pass() {
    reached_.set_value();
    opened_.wait();
  }
  void waitUntilReached() { reachedFuture_.wait(); }
  void open() { open_.set_value(); }

 private:
  std::promise<void> reached_;
  std::future<void> reachedFuture_ = reached_.get_future();
  std::promise<void> open_;
  std::shared_future<void> opened_ = open_.get_future().share();
};

// A screen or camera the test drives by hand: images and events go through the handlers the
// session gave it. The counts are atomic because the session may start and stop its video
// sources on a thread other than the test's.
template <class Base, class Format>
class FakeVideoSource final {
 public:
  std::expected<Format, SourceFailure> result;
  typename Base::ImageHandler onImage;
  typename Base::EventHandler onEvent;
  std::atomic<int> starts = 0;
  std::atomic<int> stops = 0;
  std::atomic<bool> running = false;
  std::optional<std::string> cameraAskedFor;
  std::shared_ptr<Gate> startGate;  // the next start waits here
  std::shared_ptr<Gate> stopGate;   // the next stop waits here
  // A picture taken at this host time is handed over from within the start, before it returns:
  // a desktop sends its first picture at once and then only when the screen changes.
  std::optional<double> pictureDuringStart;

  explicit FakeVideoSource(Format format) : result(format) {}

  [[nodiscard]] std::expected<Format, SourceFailure> start(const ScreenQualitySet&, typename Base::ImageHandler image,
                                                           typename Base::EventHandler event) {
    ++starts;
    if (auto gate = std::exchange(startGate, nullptr)) gate->pass();
    if (!result) return std::unexpected(result.error());
    onImage = std::move(image);
    onEvent = std::move(event);
    running = true;
    if (pictureDuringStart) show(*pictureDuringStart);
    return result;
  }
  void stop() {
    ++stops;
    if (auto gate = std::exchange(stopGate, nullptr)) gate->pass();
    running = false;
  }
  // A picture taken at host time `at`.
  void show(double at, int width = 64, int height = 36) {
    auto pixels = std::make_shared<PixelBuffer>();
    pixels->width = width;
    pixels->height = height;
    pixels->bytesPerRow = width * 4;
    pixels->bytes.assign(std::size_t(pixels->bytesPerRow) * height, std::uint8_t(int(at * 10) & 0xff));
    onImage(ScreenImage{pixels, at});
  }
};

class FakeScreen final : public ScreenSource {
 public:
  FakeVideoSource<ScreenSource, ScreenFormat> fake{ScreenFormat{1280, 720, 64, 36}};
  bool changesOnly = false;  // what `handsOverChangesOnly` answers
  [[nodiscard]] std::expected<ScreenFormat, SourceFailure> start(const ScreenQualitySet& quality, ImageHandler onImage,
                                                                 EventHandler onEvent) override {
    return fake.start(quality, std::move(onImage), std::move(onEvent));
  }
  void stop() override { fake.stop(); }
  bool handsOverChangesOnly() const override { return changesOnly; }
  // Where each start was told the slots lie, in host seconds; said before that start.
  std::vector<double> alignedTo;
  void alignTo(double slotHostSeconds) override { alignedTo.push_back(slotHostSeconds); }
};

class FakeCamera final : public CameraSource {
 public:
  FakeVideoSource<CameraSource, CameraFormat> fake{
      CameraFormat{CameraDevice{"cam-1", "Desk camera", CameraKind::external, false}, 64, 36}};
  [[nodiscard]] std::expected<CameraFormat, SourceFailure> start(const std::optional<std::string>& cameraID,
                                                                 const ScreenQualitySet& quality, ImageHandler onImage,
                                                                 EventHandler onEvent) override {
    fake.cameraAskedFor = cameraID;
    return fake.start(quality, std::move(onImage), std::move(onEvent));
  }
  void stop() override { fake.stop(); }
};

// The same source object comes back for every start of a lane, so the test sees all its starts.
class FakeEngine final : public CaptureEngine {
 public:
  std::shared_ptr<FakeSource> microphone = std::make_shared<FakeSource>();
  std::shared_ptr<FakeSource> system = std::make_shared<FakeSource>();
  std::shared_ptr<FakeSource> builtIn = std::make_shared<FakeSource>();
  std::shared_ptr<FakeScreen> screen = std::make_shared<FakeScreen>();
  std::shared_ptr<FakeCamera> camera = std::make_shared<FakeCamera>();
  bool builtInInput = true;
  ScreenPermission screenAllowed = ScreenPermission::notGranted;
  CameraPermission cameraAllowed = CameraPermission::refused;

  FakeEngine() { builtIn->result = SourceFormat{48'000, AudioDeviceKind::builtIn}; }

  MicrophonePermission microphonePermission() const override { return MicrophonePermission::allowed; }
  bool requestMicrophonePermission() override { return true; }
  std::shared_ptr<AudioSource> makeSource(RecordingSource source) override {
    return source == RecordingSource::microphone ? microphone : system;
  }
  std::shared_ptr<AudioSource> makeSource(RecordingSource source, std::optional<InputDevice> device) override {
    return device ? builtIn : makeSource(source);
  }
  bool hasBuiltInInput() const override { return builtInInput; }
  ScreenPermission screenPermission() const override { return screenAllowed; }
  void requestScreenPermission() override {}
  std::shared_ptr<ScreenSource> makeScreenSource() override { return screen; }
  CameraPermission cameraPermission() const override { return cameraAllowed; }
  bool requestCameraPermission() override { return false; }
  std::vector<CameraDevice> cameras() const override { return {}; }
  std::shared_ptr<CameraSource> makeCameraSource() override { return camera; }
};

class FakeDisk final : public DiskSpace {
 public:
  std::optional<std::int64_t> free = 100'000'000'000;
  std::optional<std::int64_t> freeBytes(const base::files::Path&) const override { return free; }
};

class CountingSleepGuard final : public SleepGuard {
 public:
  bool held = false;
  int holds = 0;
  void hold() override {
    held = true;
    ++holds;
  }
  void release() override { held = false; }
};

class RecordingSessionTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/tallowmere-session-XXXXXX";
    root_ = ::mkdtemp(pattern);
    folder_ = root_ / "recordings" / "one";
  }
  void TearDown() override { startAfresh(); }

  // Ends every session made so far and removes the folder. The last reference to a session may
  // end on one of its own threads, and its end finishes the details writes still queued: the
  // folder is removed only once each session is gone, so no write meets a vanishing folder.
  void startAfresh() {
    session_.reset();
    for (const auto& made : made_)
      for (int turn = 0; turn < 6000 && !made.expired(); ++turn)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    made_.clear();
    fs::remove_all(root_);
  }

  std::shared_ptr<RecordingSession> make(double countdown = 60) {
    RecordingSession::Dependencies d;
    d.engine = engine_;
    d.clock = std::make_shared<SystemClock>(clock_);
    d.log = log_;
    d.sleepGuard = guard_;
    d.disk = disk_;
    d.userID = base::UUID::random();
    d.utcOffset = [](base::Clock::WallTime) { return 0; };
    d.countdownSeconds = countdown;
    d.record = [this](const TallowmereEvent& event) {
      std::lock_guard lock(linesMutex_);
      events_.push_back(event);
    };
    if (adjust_) adjust_(d);
    session_ = RecordingSession::make(folder_, d);
    made_.push_back(session_);
    return session_;
  }

  double host() const { return std::chrono::duration<double>(clock_->uptime()).count(); }
  void advance(double s) {
    clock_->advance(std::chrono::duration_cast<base::Clock::Duration>(std::chrono::duration<double>(s)));
  }

  // `length` seconds of a tone starting at host time `at`, in chunks of 0.1 s.
  static void push(FakeSource& source, double at, double length, double rate = 48'000, float amplitude = 0.5f) {
    const auto frames = std::size_t(rate / 10);
    for (double t = 0; t < length - 1e-9; t += 0.1) {
      std::vector<float> samples(frames);
      for (std::size_t i = 0; i < frames; ++i) samples[i] = amplitude * float(std::sin(double(i) * 0.05));
      ASSERT_TRUE(source.ring->push(at + t, rate, samples));
    }
  }

  bool logged(const std::string& code) const {
    std::lock_guard lock(linesMutex_);
    for (const auto& line : lines_)
      if (line.code == code) return true;
    return false;
  }
  std::vector<marlowgate::LogLine> linesOf(const std::string& code) const {
    std::lock_guard lock(linesMutex_);
    std::vector<marlowgate::LogLine> found;
    for (const auto& line : lines_)
      if (line.code == code) found.push_back(line);
    return found;
  }
  // Forgets every line and event so far: for the next case of a table.
  void forget() {
    std::lock_guard lock(linesMutex_);
    lines_.clear();
    events_.clear();
  }
  std::vector<std::string> eventNames() const {
    std::lock_guard lock(linesMutex_);
    std::vector<std::string> names;
    for (const auto& event : events_) names.push_back(std::string(event.name().text()));
    return names;
  }
  // Beats every 50 ms for `seconds`.
  void beat(RecordingSession& session, double seconds) {
    for (int i = 0; i < int(std::lround(seconds / 0.05)); ++i) {
      advance(0.05);
      session.tick();
    }
  }
  std::string lineText(const std::string& code) const {
    std::lock_guard lock(linesMutex_);
    for (const auto& line : lines_)
      if (line.code == code) return line.text();
    return {};
  }

  fs::path root_;
  fs::path folder_;
  std::shared_ptr<FakeEngine> engine_ = std::make_shared<FakeEngine>();
  std::shared_ptr<base::ManualClock> clock_ = std::make_shared<base::ManualClock>();
  std::shared_ptr<CountingSleepGuard> guard_ = std::make_shared<CountingSleepGuard>();
  std::shared_ptr<FakeDisk> disk_ = std::make_shared<FakeDisk>();
  mutable std::mutex linesMutex_;
  std::vector<marlowgate::LogLine> lines_;
  std::vector<TallowmereEvent> events_;
  std::function<void(RecordingSession::Dependencies&)> adjust_;  // set before `make`
  std::shared_ptr<marlowgate::Log> log_ = std::make_shared<marlowgate::Log>(
      marlowgate::FixedText("app.tallowmere"), nullptr, [] { return marlowgate::Timestamp{}; },
      [this](const marlowgate::LogLine& line) {
        std::lock_guard lock(linesMutex_);
        lines_.push_back(line);
      },
      std::make_shared<SilentSystemLog>());
  std::shared_ptr<RecordingSession> session_;
  std::vector<std::weak_ptr<RecordingSession>> made_;
};

}  // namespace sessiontest
