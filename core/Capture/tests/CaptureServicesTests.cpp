/*
 * Checks capture services without recording anything: the engine that offers nothing, the
 * device-choice overload an engine inherits, the clock and the free-space query.
 * OneSourcePerLaneEngine overrides just the one-argument makeSource and hands it on to an
 * UnavailableCaptureEngine, so a two-argument call on it shows what the base class does. The clock
 * is tested with a hand-moved ManualClock for exact sums and against the live CLOCK_MONOTONIC for
 * bounds. The disk test asks the real temporary folder, so it expects an answer but no particular
 * amount.
 */
#include <gtest/gtest.h>

#include <time.h>

#include <chrono>
#include <filesystem>
#include <vector>

#include "core/Capture/DiskSpace.hpp"
#include "core/Capture/SessionClock.hpp"
#include "core/Capture/UnavailableCaptureEngine.hpp"

namespace tallowmere {
namespace {

using namespace std::chrono_literals;

TEST(UnavailableCaptureEngineTest, EverySourceFailsToStartWithStatusMinusOne) {
  UnavailableCaptureEngine engine;
  std::vector<std::shared_ptr<AudioSource>> sources;
  for (auto source : {RecordingSource::microphone, RecordingSource::system, RecordingSource::file}) {
    sources.push_back(engine.makeSource(source));
    sources.push_back(engine.makeSource(source, InputDevice::builtIn));
    sources.push_back(engine.makeSource(source, std::nullopt));
  }
  for (const auto& source : sources) {
    ASSERT_NE(source, nullptr);
    bool told = false;
    const auto started = source->start(nullptr, [&](const SourceEvent&) { told = true; });
    ASSERT_FALSE(started.has_value());
    EXPECT_EQ(started.error(), SourceFailure{-1});
    // Stopping a source whose start failed, and stopping it again, must be harmless and must not
    // reach the event handler; told is read after both stops for that reason.
    source->stop();
    source->stop();
    EXPECT_FALSE(told);
  }
}

TEST(UnavailableCaptureEngineTest, NothingIsPermittedOrPresent) {
  UnavailableCaptureEngine engine;
  EXPECT_EQ(engine.microphonePermission(), MicrophonePermission::refused);
  EXPECT_FALSE(engine.requestMicrophonePermission());
  EXPECT_FALSE(engine.hasBuiltInInput());
  EXPECT_EQ(engine.screenPermission(), ScreenPermission::notGranted);
  engine.requestScreenPermission();
  EXPECT_EQ(engine.makeScreenSource(), nullptr);
  EXPECT_EQ(engine.takeScreenshot({}), std::unexpected(ScreenshotFailure::unavailable));
  EXPECT_EQ(engine.cameraPermission(), CameraPermission::refused);
  EXPECT_FALSE(engine.requestCameraPermission());
  EXPECT_TRUE(engine.cameras().empty());
  EXPECT_EQ(engine.makeCameraSource(), nullptr);
}

// An engine that offers no device choice: it only implements the one-argument `makeSource`.
class OneSourcePerLaneEngine final : public CaptureEngine {
 public:
  using CaptureEngine::makeSource;
  // Lanes in the order the one-argument makeSource received them, which proves that the inherited
  // overload ends up there.
  std::vector<RecordingSource> asked;

  MicrophonePermission microphonePermission() const override { return MicrophonePermission::allowed; }
  bool requestMicrophonePermission() override { return true; }
  // This override alone would hide the base's two-argument overload from callers of this class;
  // the using-declaration above keeps it visible.
  std::shared_ptr<AudioSource> makeSource(RecordingSource source) override {
    asked.push_back(source);
    return fallback_.makeSource(source);
  }
  bool hasBuiltInInput() const override { return true; }
  ScreenPermission screenPermission() const override { return ScreenPermission::allowed; }
  void requestScreenPermission() override {}
  std::shared_ptr<ScreenSource> makeScreenSource() override { return nullptr; }
  CameraPermission cameraPermission() const override { return CameraPermission::allowed; }
  bool requestCameraPermission() override { return true; }
  std::vector<CameraDevice> cameras() const override { return {}; }
  std::shared_ptr<CameraSource> makeCameraSource() override { return nullptr; }

 private:
  UnavailableCaptureEngine fallback_;
};

TEST(CaptureEngineTest, ADeviceChoiceOnAnEngineWithoutChoiceGivesTheSourceOfTheLane) {
  OneSourcePerLaneEngine engine;
  ASSERT_NE(engine.makeSource(RecordingSource::microphone, InputDevice::builtIn), nullptr);
  ASSERT_NE(engine.makeSource(RecordingSource::system, std::nullopt), nullptr);
  EXPECT_EQ(engine.asked, (std::vector{RecordingSource::microphone, RecordingSource::system}));
  // takeScreenshot is not overridden here, so the base class answers unavailable even though
  // screenPermission says allowed.
  EXPECT_EQ(engine.takeScreenshot({.displayID = 7, .excludedWindowNumbers = {1}}),
            std::unexpected(ScreenshotFailure::unavailable));
}

TEST(SystemClockTest, HostSecondsStandStillWhileTheMachineSleeps) {
  auto manual = std::make_shared<base::ManualClock>();
  SystemClock clock(manual);
  const double host = clock.hostSeconds();
  const auto wall = clock.wallTime();

  manual->advance(2500ms);
  EXPECT_DOUBLE_EQ(clock.hostSeconds(), host + 2.5);
  EXPECT_EQ(clock.wallTime(), wall + 2500ms);

  // Sleep moves wall time but not host time: host stays at 2.5 s past its start, while the wall
  // clock reaches 2.5 + 60 = 62.5 s.
  manual->sleepThrough(60s);
  EXPECT_DOUBLE_EQ(clock.hostSeconds(), host + 2.5);
  EXPECT_EQ(clock.wallTime(), wall + 62500ms);
}

TEST(SystemClockTest, TheLiveClockFollowsTheMonotonicClock) {
  SystemClock clock;
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  const double before = double(now.tv_sec) + double(now.tv_nsec) / 1e9;
  // Read between two direct readings of the same clock, so it must lie within them; the bounds are
  // inclusive because neighbouring readings may be equal.
  const double host = clock.hostSeconds();
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  const double after = double(now.tv_sec) + double(now.tv_nsec) / 1e9;
  EXPECT_GE(host, before);
  EXPECT_LE(host, after);
}

TEST(SystemDiskSpaceTest, AnExistingFolderHasAnAnswerAndAMissingOneHasNone) {
  SystemDiskSpace disk;
  const auto folder = std::filesystem::temp_directory_path();
  const auto free = disk.freeBytes(folder);
  ASSERT_TRUE(free.has_value());
  EXPECT_GE(*free, 0);
  // Two missing levels, so the parent is missing too: the query must not climb to the existing
  // temporary folder and answer for that.
  EXPECT_EQ(disk.freeBytes(folder / "no-such-folder-for-tallowmere" / "deeper"), std::nullopt);
}

}  // namespace
}  // namespace tallowmere
