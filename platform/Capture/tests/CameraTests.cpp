#include <gtest/gtest.h>

#include <cerrno>

#include "platform/Capture/CameraFormats.hpp"
#include "platform/Capture/V4L2Camera.hpp"

namespace tallowmere::platform {
namespace {

constexpr double at30 = 1.0 / 30, at15 = 1.0 / 15, at5 = 1.0 / 5;

CameraMode mode(int width, std::vector<FrameIntervals> intervals, std::uint32_t format = 1) {
  return {format, width, width * 9 / 16, std::move(intervals)};
}

struct ModeCase {
  const char* name;
  std::vector<CameraMode> modes;
  std::optional<std::size_t> smallest, balanced, sharpest;
};

TEST(CameraFormatsTest, ModeChoiceTakesTheWidestThatFitsAndReachesTheRate) {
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
  const Case cases[] = {
      {"a discrete interval of exactly the rate", mode(640, {{at30, at30}, {at15, at15}}), 15, at15},
      {"a range around the rate", mode(640, {{at30, at5}}), 15, at15},
      {"only faster intervals", mode(640, {{at30, at30}}), 15, std::nullopt},
      {"only slower intervals", mode(640, {{at5, at5}}), 15, std::nullopt},
      {"no intervals listed", mode(640, {}), 30, std::nullopt},
  };
  for (const auto& c : cases) {
    const auto chosen = chooseFrameInterval(c.mode, c.rate);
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
  const auto pixels = pixelsFromYUYV(yuyv, 4, 1, 8);
  ASSERT_EQ(pixels.bytes.size(), 16u);
  const std::vector<std::uint8_t> expected{0, 0, 0, 255, 255, 255, 255, 255};
  EXPECT_EQ(std::vector<std::uint8_t>(pixels.bytes.begin(), pixels.bytes.begin() + 8), expected);
  EXPECT_NEAR(pixels.bytes[8], 0, 2);     // blue
  EXPECT_NEAR(pixels.bytes[9], 0, 2);     // green
  EXPECT_NEAR(pixels.bytes[10], 255, 2);  // red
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
  EXPECT_EQ(started, std::unexpected(SourceFailure{ENODEV}));
  source.stop();
  source.stop();
  EXPECT_FALSE(told);
}

}  // namespace
}  // namespace tallowmere::platform
