#include <gtest/gtest.h>

#include <xcb/xcb.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <functional>
#include <future>
#include <mutex>
#include <random>
#include <thread>
#include <vector>

#include "platform/Capture/LinuxCaptureEngine.hpp"
#include "platform/Capture/PixelScaling.hpp"
#include "platform/Capture/PulseAudioSource.hpp"
#include "platform/Capture/X11Display.hpp"
#include "platform/Capture/X11ScreenSource.hpp"
#include "platform/Capture/tests/Recording.hpp"
#include "platform/Capture/tests/VirtualDisplay.hpp"
#include "testsupport/Eventually.hpp"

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

// The rounded mean of the input pixels each output pixel covers, one pixel and channel at a time.
std::vector<std::uint8_t> meanOfCovered(const std::vector<std::uint8_t>& input, int width, int height, int bytesPerRow,
                                        int toWidth, int toHeight) {
  std::vector<std::uint8_t> out(std::size_t(toWidth) * std::size_t(toHeight) * 4);
  for (int y = 0; y < toHeight; ++y)
    for (int x = 0; x < toWidth; ++x) {
      const int top = y * height / toHeight, bottom = std::max(top + 1, (y + 1) * height / toHeight);
      const int left = x * width / toWidth, right = std::max(left + 1, (x + 1) * width / toWidth);
      const int count = (bottom - top) * (right - left);
      for (int c = 0; c < 3; ++c) {
        int sum = 0;
        for (int sy = top; sy < bottom; ++sy)
          for (int sx = left; sx < right; ++sx) sum += input[std::size_t(sy * bytesPerRow + sx * 4 + c)];
        out[std::size_t((y * toWidth + x) * 4 + c)] = std::uint8_t((sum + count / 2) / count);
      }
      out[std::size_t((y * toWidth + x) * 4 + 3)] = 255;
    }
  return out;
}

TEST(PixelScalingTest, EveryPathGivesTheRoundedMeanOfTheCoveredPixels) {
  struct Case {
    const char* what;
    int width, height, padding, toWidth, toHeight;
    int fill = -1;  // every byte this value; -1: random bytes, every seventh 0 or 255
  };
  const Case cases[] = {
      {"halved, four output pixels at a time", 16, 4, 0, 8, 2},
      {"halved, with a tail of three pixels", 30, 6, 0, 15, 3},
      {"halved, rows padded", 18, 8, 12, 9, 4},
      {"halved, the recording's own ratio", 256, 144, 0, 128, 72},
      {"two thirds", 30, 21, 0, 20, 14},
      {"a width that does not divide", 37, 23, 4, 16, 9},
      {"the same size", 9, 5, 0, 9, 5},
      {"stretched", 3, 2, 0, 7, 5},
      // Sums that divide exactly are where a division by multiplication comes out one short.
      {"7,999 pixels to one, all full", 421, 19, 0, 1, 1, 255},
      {"9,000 pixels to one, past the four-channel division", 100, 90, 0, 1, 1, 255},
      {"9,000 pixels to one, random", 100, 90, 0, 1, 1},
      {"4,096 pixels to one, all 3", 64, 64, 0, 1, 1, 3},
  };
  std::mt19937 random(3);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const int bytesPerRow = c.width * 4 + c.padding;
    std::vector<std::uint8_t> input(std::size_t(bytesPerRow) * std::size_t(c.height));
    for (auto& byte : input) byte = std::uint8_t(c.fill >= 0 ? c.fill : int(random()));
    // Bytes near 0 and 255 find rounding and saturation faults that random ones may miss.
    if (c.fill < 0)
      for (std::size_t i = 0; i < input.size(); i += 7) input[i] = i % 2 ? 255 : 0;
    const auto scaled = scalePixels(input.data(), c.width, c.height, bytesPerRow, c.toWidth, c.toHeight);
    EXPECT_EQ(scaled.width, c.toWidth);
    EXPECT_EQ(scaled.bytesPerRow, c.toWidth * 4);
    EXPECT_EQ(scaled.bytes, meanOfCovered(input, c.width, c.height, bytesPerRow, c.toWidth, c.toHeight));
  }
  // 41 pixels adding up to 21, half a pixel short of one whole: the mean rounds to exactly 1,
  // where a division by multiplication done carelessly comes out just below, at 0.
  std::vector<std::uint8_t> edge(41 * 4, 0);
  for (std::size_t i = 0; i < 21; ++i) edge[i * 4] = edge[i * 4 + 1] = edge[i * 4 + 2] = 1;
  EXPECT_EQ(scalePixels(edge.data(), 41, 1, 41 * 4, 1, 1).bytes, (std::vector<std::uint8_t>{1, 1, 1, 255}));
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
  bool waitForImages(std::size_t count, std::chrono::milliseconds patience = std::chrono::seconds(10)) {
    std::unique_lock guard(mutex);
    return arrived.wait_for(guard, patience, [&] { return images.size() >= count; });
  }
  std::size_t count() {
    std::lock_guard guard(mutex);
    return images.size();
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
  // A still screen is handed over once: the screen is painted anew until four pictures came.
  for (int painted = 0; painted < 400 && !images.waitForImages(4, std::chrono::milliseconds(50)); ++painted)
    display.paint(255, 128, 0);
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

// Where the server reports damage, a picture is grabbed and handed over only when something was
// drawn on the screen or the pointer moved.
TEST(X11ScreenSourceTest, AStillScreenIsHandedOverOnceAndAgainWhenItChanges) {
  VirtualDisplay display(320, 240);
  ASSERT_TRUE(display.ready());
  display.paint(0, 0, 200);
  X11ScreenSource source(std::nullopt);
  Images images;
  ASSERT_TRUE(source.start(ScreenQualitySet::of(ScreenQuality::sharpest), images.onImage(), images.onEvent()));
  EXPECT_TRUE(source.handsOverChangesOnly());
  ASSERT_TRUE(images.waitForImages(1));
  // Many pictures' times of a still screen.
  std::this_thread::sleep_for(std::chrono::milliseconds(600));
  EXPECT_EQ(images.count(), 1u);
  display.paint(0, 200, 0);
  ASSERT_TRUE(images.waitForImages(2));
  source.stop();
  std::lock_guard guard(images.mutex);
  const auto& last = images.images.back().pixelBuffer->bytes;
  EXPECT_EQ(std::vector<std::uint8_t>(last.begin(), last.begin() + 3), (std::vector<std::uint8_t>{0, 200, 0}));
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

// Moves the pointer of the display named by DISPLAY to (x, y), and waits until the server did.
void movePointer(int x, int y) {
  xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
  xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
  xcb_warp_pointer(connection, XCB_NONE, screen->root, 0, 0, 0, 0, std::int16_t(x), std::int16_t(y));
  std::free(xcb_get_input_focus_reply(connection, xcb_get_input_focus(connection), nullptr));
  xcb_disconnect(connection);
}

TEST(X11DisplayTest, ChangedTellsWhetherAnythingWasDrawnOrThePointerMovedSinceItLastSaidSo) {
  VirtualDisplay display(200, 100);
  ASSERT_TRUE(display.ready());
  auto x11 = X11Display::open();
  ASSERT_TRUE(x11.has_value());
  ASSERT_TRUE((*x11)->reportsChanges());
  const auto monitor = chooseMonitor((*x11)->monitors(), std::nullopt);
  ASSERT_TRUE((*x11)->grab(*monitor, true, 100, 50));  // the grab tells where the pointer is
  struct Step {
    const char* what;
    std::function<void()> act;
    bool changed;
  };
  const Step steps[] = {
      {"nothing since the grab", [] {}, false},
      {"the screen painted", [&] { display.paint(1, 2, 3); }, true},
      {"nothing since it said so", [] {}, false},
      {"the pointer moved", [] { movePointer(20, 30); }, true},
      {"the pointer where it was", [] { movePointer(20, 30); }, false},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.what);
    step.act();
    if (step.changed) {
      // The report travels on the display's connection: it may come a moment after the act.
      EXPECT_TRUE(tallowmere::testsupport::eventually([&] { return (*x11)->changed(); }));
    } else {
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      EXPECT_FALSE((*x11)->changed());
    }
  }
}

// A look between two grabs asks the server nothing it must wait for: a server that is slow to
// answer (here one stopped outright) cannot hold back the grab after the look, nor its moment.
TEST(X11DisplayTest, ChangedNeverWaitsForTheServer) {
  VirtualDisplay display(200, 100);
  ASSERT_TRUE(display.ready());
  auto x11 = X11Display::open();
  ASSERT_TRUE(x11.has_value());
  ASSERT_TRUE((*x11)->reportsChanges());
  const auto monitor = chooseMonitor((*x11)->monitors(), std::nullopt);
  ASSERT_TRUE((*x11)->grab(*monitor, true, 100, 50));
  display.pause();
  // Two looks: the first asks where the pointer is, the second finds the question unanswered.
  auto looks = std::async(std::launch::async, [&] { return std::vector<bool>{(*x11)->changed(), (*x11)->changed()}; });
  // Only a bound for a look that hangs: a look that does not wait returns at once.
  const bool answered = looks.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
  display.resume();
  EXPECT_TRUE(answered);
  EXPECT_EQ(looks.get(), (std::vector<bool>{false, false}));
  // The pointer moved while nobody looked: seen once the server answers.
  movePointer(150, 70);
  EXPECT_TRUE(tallowmere::testsupport::eventually([&] { return (*x11)->changed(); }));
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
