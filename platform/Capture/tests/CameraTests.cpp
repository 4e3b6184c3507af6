/*
 * Checks the camera code from the choice of a mode to the capture loop. The first tests are tables
 * over pure functions: they pick a mode and a frame interval, tell built-in from external cameras,
 * and turn YUYV or Motion-JPEG frames into pictures. One test starts the real source on a machine
 * without a camera. The last part drives `runCameraLoop` with a scripted device, whose steps
 * decide what each wait, take and give-back returns, and which ends the loop once the script is
 * used up.
 */
#include <gtest/gtest.h>
#include <linux/videodev2.h>

#include <QBuffer>
#include <QColor>
#include <QImage>
#include <cerrno>

#include "platform/Capture/CameraFormats.hpp"
#include "platform/Capture/V4L2Camera.hpp"

namespace tallowmere::platform {
namespace {

// Intervals are seconds per frame, so a smaller value means a faster rate.
constexpr double at30 = 1.0 / 30, at15 = 1.0 / 15, at5 = 1.0 / 5;

// Heights are 16:9 in whole numbers, such as 360 for a width of 640. `format` is just a mark to
// tell modes of equal size apart. An interval pair with equal ends is a discrete interval, and
// `{at30, at5}` is a range that begins with the shortest.
CameraMode mode(int width, std::vector<FrameIntervals> intervals, std::uint32_t format = 1) {
  return {format, width, width * 9 / 16, std::move(intervals)};
}

// The expected values are indexes into `modes`, and nothing means that no mode can be chosen.
struct ModeCase {
  const char* name;
  std::vector<CameraMode> modes;
  std::optional<std::size_t> smallest, balanced, sharpest;
};

TEST(CameraFormatsTest, ModeChoiceTakesTheWidestThatFitsAndReachesTheRate) {
  // In the first case `smallest` gets 1280 although 1920 reaches 30 as well, so width limits it.
  // In the second, `balanced` accepts 1920 at 15 frames, while the other two go down to 640 to
  // reach their rate.
  const ModeCase cases[] = {
      {"three sizes that all reach 30",
       {mode(640, {{at30, at30}}), mode(1280, {{at30, at30}}), mode(1920, {{at30, at30}})},
       1,
       2,
       2},
      {"the wide size reaches only 15", {mode(640, {{at30, at30}}), mode(1920, {{at15, at15}})}, 0, 1, 0},
      {"no size reaches the rate: the narrowest, first of equals",
       {mode(1280, {{at5, at5}}), mode(640, {{at5, at5}}), mode(640, {{at5, at5}}, 2)},
       1,
       1,
       1},
      {"equally wide sizes: the first", {mode(1280, {{at30, at30}}, 7), mode(1280, {{at30, at30}}, 8)}, 0, 0, 0},
      {"a range of intervals reaches the rate", {mode(1920, {{at30, at5}})}, 0, 0, 0},
      {"no modes at all", {}, std::nullopt, std::nullopt, std::nullopt},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(chooseCameraMode(c.modes, ScreenQualitySet::of(ScreenQuality::smallest)), c.smallest) << c.name;
    EXPECT_EQ(chooseCameraMode(c.modes, ScreenQualitySet::of(ScreenQuality::balanced)), c.balanced) << c.name;
    EXPECT_EQ(chooseCameraMode(c.modes, ScreenQualitySet::of(ScreenQuality::sharpest)), c.sharpest) << c.name;
  }
}

TEST(CameraFormatsTest, FrameIntervalIsSetOnlyWhereAnOfferAdmitsIt) {
  struct Case {
    const char* name;
    CameraMode mode;
    int rate;
    std::optional<double> expected;
  };
  // Rate 15 asks for an interval of 1/15 s. The range from 1/30 to 1/5 contains it, so the exact
  // value is returned and not one of the ends. An offer that lies wholly on one side gives
  // nothing, not the nearest interval.
  const Case cases[] = {
      {"a discrete interval of exactly the rate", mode(640, {{at30, at30}, {at15, at15}}), 15, at15},
      {"a range around the rate", mode(640, {{at30, at5}}), 15, at15},
      {"only faster intervals", mode(640, {{at30, at30}}), 15, std::nullopt},
      {"only slower intervals", mode(640, {{at5, at5}}), 15, std::nullopt},
      {"no intervals listed", mode(640, {}), 30, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto chosen = chooseFrameInterval(c.mode, c.rate);
    // Presence is compared first, so both optionals hold a value when they are dereferenced below.
    ASSERT_EQ(chosen.has_value(), c.expected.has_value()) << c.name;
    if (chosen) {
      EXPECT_DOUBLE_EQ(*chosen, *c.expected) << c.name;
    }
  }
}

TEST(CameraFormatsTest, KindFromTheBusAndThePort) {
  struct Case {
    const char* bus;
    const char* removable;
    CameraKind expected;
  };
  // For USB cameras the port decides: `fixed` means built in, and an unknown port counts as
  // external. Platform devices are built in, except for the loopback device, which is no hardware.
  const Case cases[] = {
      {"usb-0000:00:14.0-5", "fixed", CameraKind::builtIn},
      {"usb-0000:00:14.0-2", "removable", CameraKind::external},
      {"usb-0000:00:14.0-2", "", CameraKind::external},
      {"platform:qcom-camss", "", CameraKind::builtIn},
      {"platform:v4l2loopback-000", "", CameraKind::external},
  };
  for (const auto& c : cases) EXPECT_EQ(cameraKind(c.bus, c.removable), c.expected) << c.bus << " " << c.removable;
}

TEST(CameraPixelsTest, YUYVBecomesBlueGreenRed) {
  // Two pixel pairs: black and white, then pure red (Y 81, U 90, V 240) twice.
  const std::uint8_t yuyv[] = {16, 128, 235, 128, 81, 90, 81, 240};
  // Four pixels in one row, two bytes each, make the 8 bytes per row. The result has four bytes
  // per pixel, hence 16.
  const auto pixels = pixelsFromYUYV(yuyv, 4, 1, 8);
  ASSERT_EQ(pixels.bytes.size(), 16u);
  // Luma runs from 16 for black to 235 for white, and these two must come out exact. The colour
  // below may be off by 2 through rounding.
  const std::vector<std::uint8_t> expected{0, 0, 0, 255, 255, 255, 255, 255};
  EXPECT_EQ(std::vector<std::uint8_t>(pixels.bytes.begin(), pixels.bytes.begin() + 8), expected);
  EXPECT_NEAR(pixels.bytes[8], 0, 2);     // blue
  EXPECT_NEAR(pixels.bytes[9], 0, 2);     // green
  EXPECT_NEAR(pixels.bytes[10], 255, 2);  // red
}

// A Motion-JPEG frame as a camera sends it: one JPEG image of a single colour.
std::vector<std::uint8_t> jpegFrame(int width, int height, QColor colour) {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(colour);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // JPEG loses detail even at this quality, which is why the pixel checks on these frames allow a
  // small difference.
  EXPECT_TRUE(image.save(&buffer, "JPEG", 95));
  return {bytes.begin(), bytes.end()};
}

// A YUYV frame of `height` rows of red pixel pairs (Y 81, U 90, V 240), each row `bytesPerRow`
// long; the padding after a row's pixels holds black.
std::vector<std::uint8_t> yuyvFrame(int width, int height, int bytesPerRow) {
  std::vector<std::uint8_t> frame;
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; x += 2) frame.insert(frame.end(), {81, 90, 81, 240});
    // Expects an even `width` and a `bytesPerRow` of at least `width * 2`; a smaller one would
    // make the difference negative and the cast huge. With a width of 8 and 24 bytes per row, 8
    // bytes of padding follow the 16 of pixels.
    frame.resize(frame.size() + std::size_t(bytesPerRow - width * 2), 16);
  }
  return frame;
}

struct FrameCase {
  const char* name;
  std::uint32_t pixelFormat;
  int width, height, bytesPerRow;  // the mode the driver was set to
  std::vector<std::uint8_t> frame;
  std::optional<std::pair<int, int>> pictureSize;  // nothing: no picture
};

TEST(CameraPixelsTest, FramesOfEitherFormatBecomePicturesAndBrokenOnesNone) {
  auto jpeg = jpegFrame(32, 16, QColor(255, 0, 0));
  // Twenty bytes hold no more than the start of the JPEG header, so there is nothing to decode.
  auto cutJPEG = std::vector<std::uint8_t>(jpeg.begin(), jpeg.begin() + 20);
  auto shortYUYV = yuyvFrame(8, 4, 16);
  // Four rows of 16 bytes make 64, and 63 must be refused, even though just the last pixel pair is
  // incomplete.
  shortYUYV.pop_back();
  // For Motion-JPEG the picture's size comes from the image itself: a 32 by 16 image under a 64 by
  // 48 mode stays 32 by 16. Its `bytesPerRow` is 0 because compressed data has no rows, whereas 0
  // for YUYV is less than its pixels need and gives no picture.
  const std::vector<FrameCase> cases = {
      {"YUYV of the mode's size", V4L2_PIX_FMT_YUYV, 8, 4, 16, yuyvFrame(8, 4, 16), std::pair{8, 4}},
      {"YUYV whose rows the driver pads", V4L2_PIX_FMT_YUYV, 8, 4, 24, yuyvFrame(8, 4, 24), std::pair{8, 4}},
      {"YUYV one byte short of its mode", V4L2_PIX_FMT_YUYV, 8, 4, 16, shortYUYV, std::nullopt},
      {"YUYV with rows shorter than their pixels", V4L2_PIX_FMT_YUYV, 8, 4, 0, yuyvFrame(8, 4, 16), std::nullopt},
      {"Motion-JPEG of the mode's size", V4L2_PIX_FMT_MJPEG, 32, 16, 0, jpeg, std::pair{32, 16}},
      {"Motion-JPEG of another size than the mode", V4L2_PIX_FMT_MJPEG, 64, 48, 0, jpeg, std::pair{32, 16}},
      {"Motion-JPEG cut short", V4L2_PIX_FMT_MJPEG, 32, 16, 0, cutJPEG, std::nullopt},
      {"an empty Motion-JPEG frame", V4L2_PIX_FMT_MJPEG, 32, 16, 0, {}, std::nullopt},
      {"a format the camera was never set to", V4L2_PIX_FMT_RGB24, 8, 4, 24, yuyvFrame(8, 4, 24), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto picture = cameraPicture(c.pixelFormat, c.width, c.height, c.bytesPerRow, c.frame);
    ASSERT_EQ(picture.has_value(), c.pictureSize.has_value());
    if (!picture) continue;
    EXPECT_EQ(std::pair(picture->width, picture->height), *c.pictureSize);
    // The picture's rows are packed tightly, whatever padding the driver put after its own.
    // Padding read as pixels would show up in the colour check below.
    ASSERT_EQ(picture->bytesPerRow, picture->width * 4);
    ASSERT_EQ(picture->bytes.size(), std::size_t(picture->bytesPerRow) * std::size_t(picture->height));
    // Every pixel, the last row's last one included, is the frame's red: blue, green, red, unused.
    for (std::size_t at = 0; at < picture->bytes.size(); at += 4) {
      EXPECT_NEAR(picture->bytes[at], 0, 8) << at;
      EXPECT_NEAR(picture->bytes[at + 1], 0, 8) << at;
      EXPECT_NEAR(picture->bytes[at + 2], 255, 8) << at;
      // Stops at the first bad pixel, so that one broken frame does not fill the log.
      if (::testing::Test::HasFailure()) break;
    }
  }
}

TEST(V4L2CameraSourceTest, AMachineWithoutCamerasFailsToStartAndListsNone) {
  if (!Cameras::devices().empty()) GTEST_SKIP() << "this machine has a camera";
  EXPECT_TRUE(Cameras::list().empty());
  EXPECT_EQ(Cameras::permission(), CameraPermission::allowed);
  V4L2CameraSource source;
  bool told = false;
  const auto started = source.start(
      std::string("v4l2:usb-gone"), ScreenQualitySet::of(ScreenQuality::smallest),
      [&](const ScreenImage&) { told = true; }, [&](const CameraEvent&) { told = true; });
  // The failure is told through the return value alone: neither handler may have been called by
  // the end. Stopping after a failed start, even twice, is allowed.
  EXPECT_EQ(started, std::unexpected(SourceFailure{ENODEV}));
  source.stop();
  source.stop();
  EXPECT_FALSE(told);
}

}  // namespace
}  // namespace tallowmere::platform

#include <deque>

#include "platform/Capture/CameraLoop.hpp"

namespace tallowmere::platform {
namespace {

// A device that plays a script: each step is a wait result, then (when ready) a frame or an
// error from `take`, and an error from `giveBack`.
class ScriptedFrames final : public FrameSource {
 public:
  // Tests fill this by position, so the order of the fields matters. A default step is an
  // undamaged frame without a driver time.
  struct Step {
    Wait wait = Wait::ready;
    int takeError = 0;
    bool damaged = false;
    std::optional<double> monotonic;
    int giveBackError = 0;
  };
  std::deque<Step> steps;
  std::vector<std::uint8_t> bytes{1, 2, 3, 4};
  int given = 0;
  std::atomic<bool>* stopAfterScript = nullptr;

  Wait wait(int) override {
    if (steps.empty()) {
      // Without this flag the loop would get timeouts for ever once the script is used up.
      if (stopAfterScript) *stopAfterScript = true;
      return Wait::timeout;
    }
    // A step that is not ready is used up here, since no `take` follows it. A ready step stays at
    // the front for `take` to remove.
    if (steps.front().wait != Wait::ready) {
      const auto result = steps.front().wait;
      steps.pop_front();
      return result;
    }
    return Wait::ready;
  }
  std::expected<Frame, int> take() override {
    // Call this after `wait` has returned `ready`, as it needs a step at the front. The copy is
    // kept because `giveBack` still needs the step's error after it has left the queue.
    current_ = steps.front();
    steps.pop_front();
    if (current_.takeError) return std::unexpected(current_.takeError);
    return Frame{0, bytes, current_.damaged, current_.monotonic};
  }
  int giveBack(const Frame&) override {
    ++given;
    return current_.giveBackError;
  }

 private:
  Step current_;
};

struct LoopResult {
  std::vector<double> imageTimes;
  std::vector<CameraEvent> events;
};

LoopResult run(ScriptedFrames& frames) {
  std::atomic<bool> stopping{false};
  // The flag lives on this function's stack, so the pointer is good just for this run; the next
  // run sets its own.
  frames.stopAfterScript = &stopping;
  LoopResult result;
  // The conversion is reduced to a picture of one pixel, and the clock stands still at 99.0. An
  // image time of 99.0 therefore proves that the loop used its own clock because the driver gave
  // no time.
  runCameraLoop(
      frames, stopping,
      [](std::span<const std::uint8_t> bytes) -> std::optional<PixelBuffer> {
        if (bytes.empty()) return std::nullopt;
        return PixelBuffer{1, 1, 4, {bytes.begin(), bytes.end()}};
      },
      [] { return 99.0; }, [&](const ScreenImage& image) { result.imageTimes.push_back(image.hostSeconds); },
      [&](const CameraEvent& event) { result.events.push_back(event); });
  return result;
}

using Wait = FrameSource::Wait;

TEST(CameraLoopTest, FramesPassWithTheDriversTimeAndDamagedOnesAreSkipped) {
  ScriptedFrames frames;
  frames.steps = {{Wait::ready, 0, false, 10.5, 0},
                  {Wait::timeout, 0, false, std::nullopt, 0},
                  {Wait::ready, EAGAIN, false, std::nullopt, 0},
                  {Wait::ready, 0, true, 11.0, 0},
                  {Wait::ready, 0, false, std::nullopt, 0}};
  const auto result = run(frames);
  // Of five steps two give images: the first with its driver time, the last with the clock's. The
  // timeout, the `EAGAIN` and the damaged frame at 11.0 pass without an image or an event.
  EXPECT_EQ(result.imageTimes, (std::vector<double>{10.5, 99.0}));
  EXPECT_TRUE(result.events.empty());
  EXPECT_EQ(frames.given, 3);  // every taken buffer goes back to the driver, damaged ones too
}

TEST(CameraLoopTest, ADeviceThatGoesAwayIsLostAndOtherErrorsFail) {
  struct Case {
    const char* name;
    ScriptedFrames::Step step;
    CameraEvent expected;
  };
  const Case cases[] = {
      {"hang-up while waiting", {Wait::gone, 0, false, std::nullopt, 0}, CameraEvent{CameraEvent::Lost{}}},
      {"no device when taking a frame",
       {Wait::ready, ENODEV, false, std::nullopt, 0},
       CameraEvent{CameraEvent::Lost{}}},
      {"input error when taking a frame",
       {Wait::ready, EIO, false, std::nullopt, 0},
       CameraEvent{CameraEvent::Failed{EIO}}},
      {"no device when giving a buffer back", {Wait::ready, 0, false, 1.0, ENODEV}, CameraEvent{CameraEvent::Lost{}}},
      {"invalid buffer given back", {Wait::ready, 0, false, 1.0, EINVAL}, CameraEvent{CameraEvent::Failed{EINVAL}}},
  };
  for (const auto& c : cases) {
    ScriptedFrames frames;
    // A good frame on either side of the tested step shows that the loop worked before it and
    // ended at it: 0.5 must arrive, 2.0 must not. In the give-back cases the step's own frame at
    // 1.0 is missing as well, so a buffer has to be returned successfully before its picture is
    // handed on.
    frames.steps = {{Wait::ready, 0, false, 0.5, 0}, c.step, {Wait::ready, 0, false, 2.0, 0}};
    const auto result = run(frames);
    EXPECT_EQ(result.events, std::vector{c.expected}) << c.name;
    EXPECT_EQ(result.imageTimes, std::vector<double>{0.5}) << c.name;  // nothing after the end
  }
}

}  // namespace
}  // namespace tallowmere::platform
