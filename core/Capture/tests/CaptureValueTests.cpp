/*
 * Pins down the pure value rules of capture: output width, scaled height, and the texts of device,
 * source and quality kinds. The size rules run as tables whose case name is printed on failure.
 * The text conversions are checked as pairs, there and back, and then with spellings that must be
 * refused.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <optional>

#include "core/Capture/ScreenFormat.hpp"
#include "core/Capture/ScreenQualitySet.hpp"
#include "core/Formats/DeviceKinds.hpp"

namespace tallowmere {
namespace {

struct OutputWidthCase {
  const char* name;
  std::optional<int> qualityWidth;
  int captureWidth;
  int expected;
};

// With a quality width the result is the smaller of the two widths, raised to at least 2: 1280
// against 1 gives 1, then 2. Without one the capture width passes through unchanged, so 1 stays 1.
TEST(ScreenQualitySetTest, OutputWidthNeverExceedsTheDisplayAndNeverFallsBelowTwo) {
  const OutputWidthCase cases[] = {
      {"wide display is narrowed to the quality", 1280, 2880, 1280},
      {"narrow display keeps its own width", 1280, 1024, 1024},
      {"tiny display is raised to two", 1280, 1, 2},
      {"no quality width keeps a wide display", std::nullopt, 2880, 2880},
      {"no quality width keeps even a tiny display", std::nullopt, 1, 1},
  };
  for (const auto& c : cases) {
    auto set = ScreenQualitySet::of(ScreenQuality::smallest);
    // Overwrites the preset's own width, so the cases don't depend on which quality was picked.
    set.width = c.qualityWidth;
    EXPECT_EQ(set.outputWidth(c.captureWidth), c.expected) << c.name;
  }
}

TEST(ScreenQualitySetTest, EachQualityCarriesItsOwnName) {
  for (auto quality : {ScreenQuality::smallest, ScreenQuality::balanced, ScreenQuality::sharpest})
    EXPECT_EQ(ScreenQualitySet::of(quality).quality, quality);
}

struct ScaledCase {
  const char* name;
  int displayWidth, displayHeight, outputWidth;
  int expectedHeight;
};

// Half the proportional height is rounded, then doubled, with 2 as the least. For 1728 x 1117 at
// 1280 that is 1280 * 1117 / 1728 = 827.4, half 413.7, rounded 414, giving 828. For 4 x 5 at 4 the
// half is 2.5, which goes up to 3 and gives 6.
TEST(ScreenFormatTest, ScaledPicksTheEvenHeightNearestTheDisplayProportions) {
  const ScaledCase cases[] = {
      {"413.7 rounds to 414", 1728, 1117, 1280, 828},
      {"smallest of a 1512 x 982 display", 1512, 982, 1280, 832},
      {"balanced of a 1512 x 982 display", 1512, 982, 1920, 1246},
      {"sharpest of a 1512 x 982 display", 1512, 982, 3024, 1964},
      {"a half rounds away from zero", 4, 5, 4, 6},
      {"a display without width divides by one", 0, 100, 50, 5000},
      {"a flat display still gets two rows", 1000, 1, 10, 2},
  };
  for (const auto& c : cases) {
    const auto format = ScreenFormat::scaled(c.displayWidth, c.displayHeight, c.outputWidth);
    // The display size is kept as given: a width of 0 counts as 1 in the division but is still 0
    // in the format.
    EXPECT_EQ(format, (ScreenFormat{c.displayWidth, c.displayHeight, c.outputWidth, c.expectedHeight})) << c.name;
  }
}

TEST(ScreenFormatDeathTest, AHeightBeyondTheIntegerRangeStops) {
  // The height would be 2e9 * 2e9 / 1 = 4e18, far beyond an int; the process must end with this
  // message rather than return a wrapped height.
  EXPECT_DEATH(ScreenFormat::scaled(1, 2'000'000'000, 2'000'000'000), "out of range");
}

TEST(DeviceKindsTest, RawTextsReadBackAndCaseNamesAreRefused) {
  // These lists are written by hand, so a new enumerator is covered only once it is added here.
  for (auto kind : {AudioDeviceKind::builtIn, AudioDeviceKind::wired, AudioDeviceKind::bluetooth, AudioDeviceKind::usb,
                    AudioDeviceKind::virtualDevice, AudioDeviceKind::other, AudioDeviceKind::none})
    EXPECT_EQ(audioDeviceKindFromText(toText(kind)), kind) << toText(kind);
  for (auto source : {RecordingSource::microphone, RecordingSource::system, RecordingSource::file})
    EXPECT_EQ(recordingSourceFromText(toText(source)), source) << toText(source);
  for (auto kind : {CameraKind::builtIn, CameraKind::external, CameraKind::continuity})
    EXPECT_EQ(cameraKindFromText(toText(kind)), kind) << toText(kind);
  for (auto quality : {ScreenQuality::smallest, ScreenQuality::balanced, ScreenQuality::sharpest})
    EXPECT_EQ(screenQualityFromText(toText(quality)), quality) << toText(quality);

  const char* refused[] = {"builtIn", "built-in", "virtualDevice", "", "Built_In"};
  for (const char* text : refused) {
    EXPECT_EQ(audioDeviceKindFromText(text), std::nullopt) << text;
    EXPECT_EQ(cameraKindFromText(text), std::nullopt) << text;
  }
  EXPECT_EQ(screenQualityFromText("best"), std::nullopt);
  EXPECT_EQ(recordingSourceFromText("System"), std::nullopt);
}

}  // namespace
}  // namespace tallowmere
