#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "platform/Capture/LinuxCaptureEngine.hpp"
#include "platform/Capture/PixelScaling.hpp"
#include "platform/Capture/PulseAudioSource.hpp"
#include "platform/Capture/X11Display.hpp"
#include "platform/Capture/X11ScreenSource.hpp"
#include "platform/Capture/tests/Recording.hpp"
#include "platform/Capture/tests/VirtualDisplay.hpp"

namespace tallowmere::platform {
namespace {

using testing::monotonicNow;
using testing::VirtualDisplay;

TEST(PixelScalingTest, EachOutputPixelIsTheMeanOfWhatItCovers) {
  // 4 x 2 input: left half (0,0,0) and (100,100,100), right half (200,…) and (40,…).
  const std::uint8_t input[] = {0,   0,   0,   9, 100, 100, 100, 9, 200, 200, 200, 9, 40,  40,  40,  9,
                                100, 100, 100, 9, 0,   0,   0,   9, 40,  40,  40,  9, 200, 200, 200, 9};
  const auto half = scalePixels(input, 4, 2, 16, 2, 1);
  EXPECT_EQ(half.bytes, (std::vector<std::uint8_t>{50, 50, 50, 255, 120, 120, 120, 255}));
  const auto same = scalePixels(input, 4, 2, 16, 4, 2);
  EXPECT_EQ(same.bytes[4], 100);
  EXPECT_EQ(same.bytes[7], 255);  // the unused byte is made opaque
}

TEST(PixelScalingTest, TheCursorBlendsByItsAlphaAndIsClippedAtTheEdges) {
  PixelBuffer picture{2, 2, 8, std::vector<std::uint8_t>(16, 100)};
  // 2 x 2 cursor: opaque red, transparent, half-covering grey (premultiplied 64), opaque blue.
  const std::uint32_t cursor[] = {0xffff0000, 0x00000000, 0x80404040, 0xff0000ff};
  drawCursor(picture, cursor, 2, 2, 1, 1);  // only its top left pixel lands in the picture
  EXPECT_EQ(std::vector<std::uint8_t>(picture.bytes.begin(), picture.bytes.begin() + 12),
            (std::vector<std::uint8_t>(12, 100)));
  EXPECT_EQ(picture.bytes[12], 0);    // blue of red
  EXPECT_EQ(picture.bytes[14], 255);  // red of red

  PixelBuffer other{2, 2, 8, std::vector<std::uint8_t>(16, 100)};
  drawCursor(other, cursor, 2, 2, 0, 0);
  EXPECT_EQ(other.bytes[4], 100);                           // transparent leaves the picture alone
  EXPECT_EQ(other.bytes[8], 64 + (100 * 127 + 127) / 255);  // grey over the picture, by alpha
  EXPECT_EQ(other.bytes[12], 255);                          // blue of blue
}

struct Images {
  std::mutex mutex;
  std::condition_variable arrived;
  std::vector<ScreenImage> images;
  std::vector<ScreenEvent> events;

  ScreenSource::ImageHandler onImage() {
    return [this](const ScreenImage& image) {
      std::lock_guard guard(mutex);
      images.push_back(image);
      arrived.notify_all();
    };
  }
  ScreenSource::EventHandler onEvent() {
    return [this](const ScreenEvent& event) {
      std::lock_guard guard(mutex);
      events.push_back(event);
      arrived.notify_all();
    };
  }
  bool waitForImages(std::size_t count) {
    std::unique_lock guard(mutex);
    return arrived.wait_for(guard, std::chrono::seconds(10), [&] { return images.size() >= count; });
  }
  bool waitForEvent() {
    std::unique_lock guard(mutex);
    return arrived.wait_for(guard, std::chrono::seconds(10), [&] { return !events.empty(); });
  }
};

TEST(X11ScreenSourceTest, FramesOfTheQualitySizeWithMonotonicTimesAndThePointer) {
  VirtualDisplay display(640, 480);
  ASSERT_TRUE(display.ready());
  display.paint(255, 128, 0);
  X11ScreenSource source(std::nullopt);
  Images images;
  const double before = monotonicNow();
  const auto format = source.start(ScreenQualitySet::of(ScreenQuality::sharpest), images.onImage(), images.onEvent());
  ASSERT_TRUE(format.has_value()) << format.error().status;
  EXPECT_EQ(*format, (ScreenFormat{640, 480, 640, 480}));
  ASSERT_TRUE(images.waitForImages(4));
  source.stop();
  const double after = monotonicNow();
  std::lock_guard guard(images.mutex);
  double previous = 0;
  for (const auto& image : images.images) {
    ASSERT_NE(image.pixelBuffer, nullptr);
    EXPECT_EQ(image.pixelBuffer->width, 640);
    EXPECT_EQ(image.pixelBuffer->height, 480);
    EXPECT_EQ(image.pixelBuffer->bytesPerRow, 2560);
    EXPECT_GT(image.hostSeconds, previous);
    EXPECT_GE(image.hostSeconds, before);
    EXPECT_LE(image.hostSeconds, after);
    previous = image.hostSeconds;
  }
  // The painted colour fills the corner; the pointer (in the middle) is drawn over it.
  const auto& pixels = images.images.front().pixelBuffer->bytes;
  EXPECT_EQ(std::vector<std::uint8_t>(pixels.begin(), pixels.begin() + 3), (std::vector<std::uint8_t>{0, 128, 255}));
  int notPainted = 0;
  for (int y = 220; y < 260; ++y)
    for (int x = 300; x < 340; ++x) {
      const auto* p = pixels.data() + y * 2560 + x * 4;
      if (p[0] != 0 || p[1] != 128 || p[2] != 255) ++notPainted;
    }
  EXPECT_GT(notPainted, 0);
  EXPECT_TRUE(images.events.empty());
}

TEST(X11ScreenSourceTest, QualitiesNarrowAWideDisplayButNeverWidenIt) {
  VirtualDisplay display(1600, 1000);
  ASSERT_TRUE(display.ready());
  struct Case {
    ScreenQuality quality;
    ScreenFormat expected;
  };
  const Case cases[] = {
      {ScreenQuality::smallest, {1600, 1000, 1280, 800}},
      {ScreenQuality::balanced, {1600, 1000, 1600, 1000}},
      {ScreenQuality::sharpest, {1600, 1000, 1600, 1000}},
  };
  for (const auto& c : cases) {
    X11ScreenSource source(std::nullopt);
    Images images;
    const auto format = source.start(ScreenQualitySet::of(c.quality), images.onImage(), images.onEvent());
    ASSERT_TRUE(format.has_value());
    EXPECT_EQ(*format, c.expected) << toText(c.quality);
    ASSERT_TRUE(images.waitForImages(1));
    source.stop();
    std::lock_guard guard(images.mutex);
    EXPECT_EQ(images.images.front().pixelBuffer->width, c.expected.width);
    EXPECT_EQ(images.images.front().pixelBuffer->height, c.expected.height);
  }
}

TEST(X11ScreenSourceTest, AServerThatGoesAwaySendsOneFailure) {
  VirtualDisplay display(320, 240);
  ASSERT_TRUE(display.ready());
  X11ScreenSource source(std::nullopt);
  Images images;
  ASSERT_TRUE(source.start(ScreenQualitySet::of(ScreenQuality::sharpest), images.onImage(), images.onEvent()));
  ASSERT_TRUE(images.waitForImages(1));
  display.end();
  ASSERT_TRUE(images.waitForEvent());
  source.stop();
  source.stop();
  std::lock_guard guard(images.mutex);
  EXPECT_EQ(images.events, std::vector{ScreenEvent{ScreenEvent::Failed{-1}}});
}

TEST(X11DisplayTest, MonitorChoiceFallsBackToThePrimaryThenTheFirst) {
  const std::vector<X11Monitor> monitors{{11, 0, 0, 800, 600, false}, {12, 800, 0, 1024, 768, true}};
  EXPECT_EQ(chooseMonitor(monitors, 11)->id, 11u);
  EXPECT_EQ(chooseMonitor(monitors, 99)->id, 12u);
  EXPECT_EQ(chooseMonitor(monitors, std::nullopt)->id, 12u);
  EXPECT_EQ(chooseMonitor({monitors[0]}, 99)->id, 11u);
  EXPECT_EQ(chooseMonitor({}, 11), std::nullopt);
}

TEST(X11DisplayTest, TheGrabShowsThePointerOnlyWhenAsked) {
  VirtualDisplay display(200, 100);
  ASSERT_TRUE(display.ready());
  display.paint(10, 20, 30);
  auto x11 = X11Display::open();
  ASSERT_TRUE(x11.has_value());
  const auto monitor = chooseMonitor((*x11)->monitors(), std::nullopt);
  ASSERT_TRUE(monitor.has_value());
  EXPECT_EQ(monitor->width, 200);
  auto painted = [](const PixelBuffer& picture) {
    int count = 0;
    for (std::size_t i = 0; i + 3 < picture.bytes.size(); i += 4)
      if (picture.bytes[i] == 30 && picture.bytes[i + 1] == 20 && picture.bytes[i + 2] == 10) ++count;
    return count;
  };
  const auto without = (*x11)->grab(*monitor, false);
  const auto with = (*x11)->grab(*monitor, true);
  ASSERT_TRUE(without && with);
  EXPECT_EQ(painted(*without), 200 * 100);
  EXPECT_LT(painted(*with), 200 * 100);
}

std::uint32_t bigEndian(const base::Bytes& bytes, std::size_t at) {
  return std::uint32_t(bytes[at]) << 24 | std::uint32_t(bytes[at + 1]) << 16 | std::uint32_t(bytes[at + 2]) << 8 |
         bytes[at + 3];
}

TEST(LinuxCaptureEngineTest, ScreenshotsArePNGsOfTheWholeDisplay) {
  VirtualDisplay display(320, 200);
  ASSERT_TRUE(display.ready());
  LinuxCaptureEngine engine;
  EXPECT_EQ(engine.screenPermission(), ScreenPermission::allowed);
  EXPECT_NE(engine.makeScreenSource(), nullptr);
  const auto png = engine.takeScreenshot({.displayID = 424242, .excludedWindowNumbers = {7}});
  ASSERT_TRUE(png.has_value());
  ASSERT_GE(png->size(), 24u);
  EXPECT_EQ(base::Bytes(png->begin(), png->begin() + 8), (base::Bytes{0x89, 'P', 'N', 'G', 0x0d, 0x0a, 0x1a, 0x0a}));
  EXPECT_EQ(bigEndian(*png, 16), 320u);  // width and height from the header chunk
  EXPECT_EQ(bigEndian(*png, 20), 200u);
}

TEST(LinuxCaptureEngineTest, WithoutADisplayThereIsNoScreen) {
  const char* previous = std::getenv("DISPLAY");
  const std::string kept = previous ? previous : "";
  ::unsetenv("DISPLAY");
  LinuxCaptureEngine engine;
  EXPECT_EQ(engine.screenPermission(), ScreenPermission::notGranted);
  EXPECT_EQ(engine.makeScreenSource(), nullptr);
  EXPECT_EQ(engine.takeScreenshot({}), std::unexpected(ScreenshotFailure::unavailable));
  if (previous) ::setenv("DISPLAY", kept.c_str(), 1);
}

TEST(LinuxCaptureEngineTest, EachLaneGetsItsKindOfSource) {
  LinuxCaptureEngine engine;
  auto isA = [](const std::shared_ptr<AudioSource>& source, auto* type) {
    return dynamic_cast<decltype(type)>(source.get()) != nullptr;
  };
  EXPECT_TRUE(isA(engine.makeSource(RecordingSource::system), (SystemAudioSource*)nullptr));
  EXPECT_TRUE(isA(engine.makeSource(RecordingSource::system, InputDevice::builtIn), (SystemAudioSource*)nullptr));
  EXPECT_TRUE(isA(engine.makeSource(RecordingSource::microphone), (MicrophoneSource*)nullptr));
  EXPECT_TRUE(
      isA(engine.makeSource(RecordingSource::microphone, InputDevice::builtIn), (BuiltInMicrophoneSource*)nullptr));
  EXPECT_TRUE(isA(engine.makeSource(RecordingSource::file), (MicrophoneSource*)nullptr));
  EXPECT_TRUE(isA(engine.makeSource(RecordingSource::file, InputDevice::builtIn), (MicrophoneSource*)nullptr));
  EXPECT_EQ(engine.microphonePermission(), MicrophonePermission::allowed);
  EXPECT_NE(engine.makeCameraSource(), nullptr);
}

}  // namespace
}  // namespace tallowmere::platform
