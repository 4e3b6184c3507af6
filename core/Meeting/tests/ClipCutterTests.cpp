/*
 * Checks the cutter in two stages: first the choice of a window around a moment, as plain
 * arithmetic, then the cutting itself on real files. The file tests write tracks of known samples
 * into a folder of their own, cut a window out of them and read the clip's samples back past the
 * header. Expected values are worked out from the same sample formulas, so a shift in time, a
 * wrong level or a wrong length shows up as a number.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <functional>
#include <vector>

#include "base/Files.hpp"
#include "core/Capture/CAFWriter.hpp"
#include "core/Capture/TrackWriter.hpp"
#include "core/Meeting/ClipCutter.hpp"

namespace tallowmere {
namespace {

namespace fs = std::filesystem;
using ClipCutter::Failure;
using ClipCutter::TrackFile;
using ClipCutter::Window;
using Cut = RecordingDetails::Cut;

// Position is what the window cases vary; length and cause are the same for each cut.
Cut cutAt(double at) { return Cut{marlowgate::Seconds(at), marlowgate::Seconds(1), Cut::Cause::pause}; }

// The plain window for moment 50 is 44 to 52. For moment 3 it would start at -3 and is held at 0;
// with a length of 51 the end 52 is held at 51. A cut exactly at the moment counts as before it,
// so it moves the start and not the end.
TEST(ClipCutter, TheWindowRunsFromSixBeforeToTwoAfterWithinTheRecordingAndItsCuts) {
  struct Case {
    const char* name;
    double moment;
    double length;
    std::vector<Cut> cuts;
    Window window;
  };
  const std::vector<Case> cases{
      {"near the start", 3, 100, {}, {0, 5}},
      {"near the end", 50, 51, {}, {44, 51}},
      {"cuts on both sides", 50, 100, {cutAt(51), cutAt(47)}, {47, 51}},
      {"a cut before the window changes nothing", 50, 100, {cutAt(40)}, {44, 52}},
      {"a cut at the moment starts the window there", 50, 100, {cutAt(50)}, {50, 52}},
      {"a cut at the window's end leaves it", 50, 100, {cutAt(52)}, {44, 52}},
      {"the latest cut before and the earliest after win, in any order",
       50,
       100,
       {cutAt(45), cutAt(48), cutAt(46), cutAt(51.5), cutAt(50.5)},
       {48, 50.5}},
      {"a moment past the end gives an empty window", 120, 100, {}, {114, 114}},
  };
  for (const auto& c : cases) {
    const auto window = ClipCutter::window(c.moment, c.length, c.cuts);
    EXPECT_EQ(window, c.window) << c.name;
  }
  // Moment 120 in a recording of 100 would start at 114 and end at 100; the end must not fall
  // before the start, or the length would be negative.
  EXPECT_EQ(ClipCutter::window(120, 100, {}).length(), 0);
}

class ClipCutterFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    // Process id and test name keep tests that run side by side out of each other's folder. A
    // folder left by an earlier run under the same name is emptied first.
    folder_ = fs::temp_directory_path() / ("tallowmere-clips-" + std::to_string(::getpid()) + "-" +
                                           ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // A track of `frames` frames at `rate` whose frame k holds `sample(k)`.
  TrackFile track(const char* name, double rate, std::int64_t frames,
                  const std::function<std::int16_t(std::int64_t)>& sample) {
    // The frame count returned is the number of samples written, one per frame, so the description
    // and the file agree.
    const auto url = folder_ / name;
    auto writer = CAFWriter::create(url, rate);
    EXPECT_TRUE(writer.has_value());
    std::vector<std::int16_t> samples(static_cast<std::size_t>(frames));
    for (std::int64_t k = 0; k < frames; ++k) samples[std::size_t(k)] = sample(k);
    EXPECT_TRUE((*writer)->append(samples).has_value());
    EXPECT_TRUE((*writer)->finish().has_value());
    return {url, rate, frames};
  }

  // The samples of a clip, read past its header.
  static std::vector<std::int16_t> clipSamples(const fs::path& clip) {
    // Joins two bytes into a sample, low byte first: 0x10, 0x27 gives 10000. The bound i + 1 keeps
    // a lone last byte from being read as half a sample.
    const auto bytes = base::files::readFile(clip);
    EXPECT_TRUE(bytes.has_value());
    std::vector<std::int16_t> samples;
    for (std::size_t i = CAFWriter::headerSize; i + 1 < bytes->size(); i += 2)
      samples.push_back(std::int16_t((*bytes)[i] | ((*bytes)[i + 1] << 8)));
    return samples;
  }

  fs::path folder_;
};

// The window of 0.06 s is 2880 frames from frame 48000 on. There the ramp runs from 18000 to 20879
// without wrapping, so neighbouring samples differ and a clip that starts one frame early or late
// fails at once.
TEST_F(ClipCutterFiles, AClipHoldsExactlyTheWindowsSamplesAtFortyEightKilohertz) {
  const auto ramp = track("microphone.caf", 48000, 48000 * 3, [](std::int64_t k) { return std::int16_t(k % 30000); });
  const auto clip = folder_ / "clip.caf";
  ASSERT_TRUE(ClipCutter::cut(std::vector{ramp}, {1.0, 1.06}, clip).has_value());

  const auto facts = CAFWriter::inspect(clip);
  ASSERT_TRUE(facts.has_value());
  EXPECT_EQ(facts->sampleRate, 48000);
  EXPECT_EQ(facts->frames, 2880);
  // A track at the clip's rate is used as read, from the window's first frame on.
  const auto samples = clipSamples(clip);
  ASSERT_EQ(samples.size(), 2880u);
  // The expected value takes the same road through float and back to 16 bits, so rounding in that
  // conversion cannot cause a mismatch.
  for (std::size_t i = 0; i < samples.size(); ++i)
    ASSERT_EQ(samples[i], TrackWriter::toPCM16(float((48000 + std::int64_t(i)) % 30000) / 32768.0f)) << i;
}

// Each row must fail for its own reason and leave no file behind. The rows share one clip path, so
// a file left by one would also upset the next.
TEST_F(ClipCutterFiles, WhatCannotBeCutFailsWithItsReason) {
  const auto ramp = track("microphone.caf", 48000, 48000, [](std::int64_t k) { return std::int16_t(k); });
  struct Case {
    const char* name;
    std::vector<TrackFile> tracks;
    Window window;
    Failure failure;
  };
  // The limit itself is too short: 0.05 s fails, while 0.06 s is cut in the test above. One
  // unreadable track fails the whole cut, even beside a readable one.
  const std::vector<Case> cases{
      {"a window of exactly 0.05 s", {ramp}, {0, 0.05}, Failure::nothingToCut},
      {"every window beyond its track's last frame", {ramp, ramp}, {2, 3}, Failure::nothingToCut},
      {"a track file that is missing",
       {ramp, {folder_ / "gone.caf", 48000, 48000}},
       {0.1, 0.5},
       Failure::trackUnreadable},
      {"a track whose rate is not a number", {{ramp.url, std::nan(""), 48000}}, {0.1, 0.5}, Failure::trackUnreadable},
  };
  for (const auto& c : cases) {
    const auto clip = folder_ / "clip.caf";
    const auto cut = ClipCutter::cut(c.tracks, c.window, clip);
    ASSERT_FALSE(cut.has_value()) << c.name;
    EXPECT_EQ(cut.error(), c.failure) << c.name;
    EXPECT_FALSE(fs::exists(clip)) << c.name;
  }
  // The same track and a usable window, so the file name's ending is what makes this fail.
  EXPECT_EQ(ClipCutter::cut(std::vector{ramp}, {0.1, 0.5}, folder_ / "clip.wav").error(), Failure::couldNotWrite);
}

// The three tracks last one second each and hold a constant, so any sample well inside the clip
// can be checked against one number. The half-second window gives 24000 samples at the clip's
// rate, also for the track stored at 16 kHz.
TEST_F(ClipCutterFiles, TracksAreMixedAtFortyEightKilohertzAndTheSumIsClamped) {
  const auto loud = track("microphone.caf", 48000, 48000, [](std::int64_t) { return std::int16_t(26000); });
  const auto quietLow = track("system.caf", 16000, 16000, [](std::int64_t) { return std::int16_t(8192); });
  const auto alsoLoud = track("file.caf", 48000, 48000, [](std::int64_t) { return std::int16_t(-6000); });
  const auto clip = folder_ / "new" / "folder" / "clip.caf";  // the folders are made

  ASSERT_TRUE(ClipCutter::cut(std::vector{loud, quietLow}, {0.2, 0.7}, clip).has_value());
  auto samples = clipSamples(clip);
  ASSERT_EQ(samples.size(), 24000u);
  // 26000/32768 + 0.25 passes full scale: clamped, away from the resampler's edges.
  for (std::size_t i = 2000; i < 22000; ++i) ASSERT_EQ(samples[i], 32767) << i;

  // Cuts to the path of the first clip again. The count below shows that the new clip replaces the
  // old one and is not added to it.
  ASSERT_TRUE(ClipCutter::cut(std::vector{quietLow, alsoLoud}, {0.2, 0.7}, clip).has_value());
  samples = clipSamples(clip);
  ASSERT_EQ(samples.size(), 24000u);
  // The 16 kHz track's steady level survives the conversion: 0.25 - 6000/32768.
  const double expected = (0.25 - 6000.0 / 32768.0) * 32767;
  // The level comes to about 2192, and 40 leaves room for the resampler's ripple. A track left out
  // of the mix would land far off, near 8192 or -6000.
  for (std::size_t i = 2000; i < 22000; i += 100) ASSERT_NEAR(samples[i], expected, 40) << i;
}

}  // namespace
}  // namespace tallowmere
