/*
 * Tests the planning, converting, clipping and reading of audio tracks. The planning tests work on
 * made-up track values and need no file. The others write real CAF tracks into a temporary folder,
 * run the operation, and then look at what landed on disk, decoding results with a separate
 * reader. Many are tables of cases, each carrying a name that is printed when it fails.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <numbers>
#include <vector>

extern "C" {
#include <libavutil/log.h>
}

#include "core/Capture/CAFWriter.hpp"
#include "core/Transcription/Audio/AudioParts.hpp"
#include "core/Transcription/Audio/tests/AudioFileReader.hpp"

namespace {

namespace fs = std::filesystem;
namespace Parts = tallowmere::AudioParts;
using Parts::PlannedPart;
using Parts::TrackFile;
using tallowmere::CAFWriter;
using tallowmere::testing::decodeAudioFile;

// Gives each test a folder of its own under /tmp and removes it afterwards with everything in it.
// The `track` helpers write a CAF file there and return what `inspect` reads back, so tests start
// from the rate and frame count found in the finished file.
class AudioPartsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    av_log_set_level(AV_LOG_ERROR);  // the encoder's statistics are no test output
    char pattern[] = "/tmp/tallowmere-parts-XXXXXX";
    folder_ = ::mkdtemp(pattern);
  }
  void TearDown() override { fs::remove_all(folder_); }

  // A track of `seconds` at `rate`: a quiet tone, or the given samples.
  TrackFile track(double rate, double seconds, const char* name = "microphone.caf") {
    auto writer = CAFWriter::create(folder_ / name, rate).value();
    const auto perSecond = static_cast<std::size_t>(rate);
    std::vector<std::int16_t> second(perSecond);
    for (std::size_t i = 0; i < perSecond; ++i)
      second[i] = static_cast<std::int16_t>(8000 * std::sin(2 * std::numbers::pi * 440 * double(i) / rate));
    // Appends whole seconds, so a fraction is rounded up: 2.5 would write 3 s. At a whole-numbered
    // rate each second holds exactly 440 cycles, so the tone runs on without a jump where two
    // blocks meet.
    for (double written = 0; written < seconds; written += 1) EXPECT_TRUE(writer->append(second));
    EXPECT_TRUE(writer->finish());
    return *Parts::inspect(folder_ / name);
  }
  TrackFile track(double rate, const std::vector<std::int16_t>& samples, const char* name = "system.caf") {
    auto writer = CAFWriter::create(folder_ / name, rate).value();
    EXPECT_TRUE(writer->append(samples));
    EXPECT_TRUE(writer->finish());
    return *Parts::inspect(folder_ / name);
  }
  std::vector<std::string> filesIn(const fs::path& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.push_back(entry.path().filename());
    // Directory iteration has no fixed order; sorting makes the names comparable with a list.
    std::ranges::sort(names);
    return names;
  }

  fs::path folder_;
};

TEST(AudioPartsPlan, CutsATrackIntoWholePartsAndARest) {
  struct Case {
    const char* name;
    TrackFile track;
    double partSeconds;
    std::size_t count;
    std::int64_t firstFrames;
    std::int64_t lastFrames;
  };
  // The rests lie on both sides of the one-second limit. At 100 frames per second, 1000 frames in
  // parts of 300 leave 100, exactly one second, which stays a part. At 48 kHz a rest of 48000
  // stays as well, but one of 5 joins the part before. Parts of 0.2 s are 20 frames, so 50 frames
  // leave 10, shorter than a part, and give 20 and 30. A part of 0.004 s would round to 0 frames
  // and is raised to 1.
  const std::vector<Case> cases{
      {"three whole parts and a rest", {"t.caf", 100, 1000}, 3, 4, 300, 100},
      {"a part shorter than a frame is one frame", {"t.caf", 100, 1000}, 0.004, 1000, 1, 1},
      {"an empty track has no parts", {"t.caf", 100, 0}, 3, 0, 0, 0},
      {"600 s at 48 kHz", {"t.caf", 48000, 28'800'000LL * 2 + 48'000}, 600, 3, 28'800'000, 48'000},
      {"a rest under a second joins the part before",
       {"t.caf", 48000, 28'800'000LL * 2 + 5},
       600,
       2,
       28'800'000,
       28'800'005},
      {"a rest of one frame at 44.1 kHz", {"t.caf", 44100, 30 * 44100 * 3 + 1}, 30, 3, 30 * 44100, 30 * 44100 + 1},
      {"parts under a second: a shorter rest still joins", {"t.caf", 100, 50}, 0.2, 2, 20, 30},
      {"600 s at 44.1 kHz", {"t.caf", 44100, 26'460'000}, 600, 1, 26'460'000, 26'460'000},
  };
  for (const auto& c : cases) {
    auto parts = Parts::plan(c.track, c.partSeconds);
    ASSERT_EQ(parts.size(), c.count) << c.name;
    // Each part must start where the one before ended, and the sum must reach the track's length,
    // so no frame is lost or used twice.
    std::int64_t next = 0;
    for (std::size_t i = 0; i < parts.size(); ++i) {
      EXPECT_EQ(parts[i].index, std::int64_t(i)) << c.name;
      EXPECT_EQ(parts[i].startFrame, next) << c.name;
      next += parts[i].frames;
    }
    // An empty plan has no first or last part to look at.
    if (parts.empty()) continue;
    EXPECT_EQ(next, c.track.frames) << c.name;
    EXPECT_EQ(parts.front().frames, c.firstFrames) << c.name;
    EXPECT_EQ(parts.back().frames, c.lastFrames) << c.name;
  }
}

TEST(AudioPartsPlan, ResultPartsArePendingWithTheirTimes) {
  // 1300 frames at 100 per second are 13 s, cut into 6, 6 and a rest of exactly 1 s, just long
  // enough to stand alone.
  auto parts = Parts::resultParts({"t.caf", 100, 1300}, 6);
  ASSERT_EQ(parts.size(), 3u);
  const double starts[] = {0, 6, 12}, lengths[] = {6, 6, 1};
  for (std::size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(parts[i].index, std::int64_t(i));
    EXPECT_EQ(parts[i].startAt.value, starts[i]);
    EXPECT_EQ(parts[i].length.value, lengths[i]);
    EXPECT_EQ(parts[i].state, tallowmere::TranscriptionResult::PartState::pending);
    EXPECT_EQ(parts[i].attempts, 0);
    EXPECT_FALSE(parts[i].sentAt);
  }
  EXPECT_TRUE(Parts::resultParts({"t.caf", 100, 0}, 6).empty());
}

// Recording at 8 kHz keeps the long track small and makes the conversion raise the rate to 16 kHz.
// The 1500 s are 12,000,000 frames, planned as two parts of 4,800,000 and one of 2,400,000. The
// `engine` folder is not made here, so `convert` has to create it.
TEST_F(AudioPartsTest, A25MinuteTrackBecomesPartsOf600And600And300SecondsOfSmallAAC) {
  auto recorded = track(8000, 25 * 60);
  auto planned = Parts::plan(recorded, 600);
  ASSERT_EQ(planned.size(), 3u);
  const double expected[] = {600, 600, 300};
  for (const auto& part : planned) {
    auto file = folder_ / "engine" / ("microphone-part-" + std::to_string(part.index) + ".m4a");
    // Comparing with true fails both for an error and for a part reported as silent.
    ASSERT_EQ(Parts::convert(recorded, part, file), true);
    auto decoded = decodeAudioFile(file);
    ASSERT_TRUE(decoded) << file;
    EXPECT_EQ(decoded->codec, "aac");
    EXPECT_NE(decoded->container.find("mp4"), std::string::npos) << decoded->container;
    EXPECT_EQ(decoded->sampleRate, 16000);
    EXPECT_EQ(decoded->channels, 1);
    // The tolerance leaves room for whole AAC frames: 1024 samples at 16 kHz last 64 ms.
    EXPECT_NEAR(decoded->seconds(), expected[part.index], 0.1);
    // Accepts 24000 to 40000 bits per second, as the encoder only aims at its target rate.
    EXPECT_NEAR(decoded->payloadBitsPerSecond, 32000, 32000 * 0.25);
    EXPECT_GT(decoded->peak, 0.1);  // the tone is there, not silence
  }
  // The exact list also shows that no temporary file is left beside the parts.
  EXPECT_EQ(filesIn(folder_ / "engine"),
            (std::vector<std::string>{"microphone-part-0.m4a", "microphone-part-1.m4a", "microphone-part-2.m4a"}));
}

TEST_F(AudioPartsTest, APartIsSoundOnlyWhenOneSampleIsNotZero) {
  struct Case {
    const char* name;
    std::vector<std::int16_t> samples;
    PlannedPart part;
    bool heard;
  };
  std::vector<std::int16_t> zeros(48000, 0), oneTick = zeros, tone = zeros;
  // The smallest nonzero 16-bit value, so the case shows that even this survives the conversion as
  // sound. Its place at 30000 puts it outside a part of the first 20000 frames.
  oneTick[30000] = 1;
  for (std::size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<std::int16_t>(8000 * std::sin(0.05 * double(i)));
  // Silence, a part past the end and one too short to yield a sample must all give false rather
  // than an error. At 48 kHz, 40 frames are under 1 ms and 96 frames are 2 ms, or 32 samples at 16
  // kHz, so the two cases enclose the point where output begins.
  const std::vector<Case> cases{
      {"all zeros", zeros, {0, 0, 48000}, false},
      {"a single sample of 1", oneTick, {0, 0, 48000}, true},
      {"the tick lies outside the part", oneTick, {1, 0, 20000}, false},
      {"a part beyond the end of the file", oneTick, {5, 96000, 48000}, false},
      {"a part of no frames", oneTick, {0, 0, 0}, false},
      // Too few frames to convert to one 16 kHz sample: a file of them would hold no audio.
      {"a tone's last 40 frames", tone, {1, 48000 - 40, 40}, false},
      {"a tone's last frame", tone, {1, 48000 - 1, 1}, false},
      {"a tone's last 2 ms", tone, {1, 48000 - 96, 96}, true},
  };
  for (const auto& c : cases) {
    auto source = track(48000, c.samples);
    auto destination = folder_ / "engine" / "system-part-0.m4a";
    auto heard = Parts::convert(source, c.part, destination);
    // Checks only that there is a value, not a failure; the answer itself is compared on the next
    // line.
    ASSERT_TRUE(heard) << c.name;
    EXPECT_EQ(*heard, c.heard) << c.name;
    EXPECT_EQ(fs::exists(destination), c.heard) << c.name;
    // Listing a missing folder would throw, so the folder must exist even after a silent part.
    EXPECT_EQ(filesIn(folder_ / "engine").size(), c.heard ? 1u : 0u) << c.name;  // no temporary left
    // Each case starts without the folder, so a file from one cannot count for the next.
    fs::remove_all(folder_ / "engine");
  }
}

TEST_F(AudioPartsTest, AFailedConversionLeavesNoPartBehindNotEvenAnOlderOne) {
  auto source = track(16000, 2);
  auto destination = folder_ / "engine" / "microphone-part-0.m4a";
  fs::create_directories(destination.parent_path());
  { std::ofstream(destination) << "an older part"; }
  // Keeps the rate and frame count of a real track, so the only thing wrong is the path.
  auto gone = source;
  gone.url = folder_ / "missing.caf";
  EXPECT_EQ(Parts::convert(gone, {0, 0, 16000}, destination), std::unexpected(Parts::Failure::trackUnreadable));
  // The older file must go even though the track never opened, or it could pass for the result of
  // this call.
  EXPECT_TRUE(filesIn(destination.parent_path()).empty());

  // The folder cannot be made (a file stands in its place): the output cannot be written.
  { std::ofstream(folder_ / "blocker") << "a file"; }
  auto written = Parts::convert(source, {0, 0, 16000}, folder_ / "blocker" / "microphone-part-0.m4a");
  EXPECT_EQ(written, std::unexpected(Parts::Failure::writeFailed));
  EXPECT_TRUE(fs::is_regular_file(folder_ / "blocker"));
}

TEST_F(AudioPartsTest, AClipIsSixteenBitWaveOfTheWindowClippedToTheTrack) {
  auto source = track(48000, 10);
  struct Case {
    const char* name;
    double from, to;
    std::optional<double> seconds;  // none: refused without a file
  };
  // The track lasts 10 s, so -1 to 2 becomes 0 to 2, and 8 to 30 becomes 8 to 10. From 11 to 12
  // nothing is left inside the track. A start that is not a number counts as 0, giving 3 s.
  const std::vector<Case> cases{
      {"inside the track", 2, 5.5, 3.5},
      {"a negative start is clipped to 0", -1, 2, 2},
      {"an end beyond the track is clipped to it", 8, 30, 2},
      {"start at the end", 5, 5, std::nullopt},
      {"start after the end", 6, 5, std::nullopt},
      {"wholly after the track", 11, 12, std::nullopt},
      {"not a number", NAN, 3, 3},
  };
  for (const auto& c : cases) {
    auto destination = folder_ / "voices" / "clip.wav";
    auto cut = Parts::cutClip(source, c.from, c.to, destination);
    if (!c.seconds) {
      EXPECT_EQ(cut, std::unexpected(Parts::Failure::conversionFailed)) << c.name;
      // A refused window must not even create the folder.
      EXPECT_FALSE(fs::exists(destination.parent_path())) << c.name;
      continue;
    }
    ASSERT_TRUE(cut) << c.name;
    auto decoded = decodeAudioFile(destination);
    ASSERT_TRUE(decoded) << c.name;
    EXPECT_EQ(decoded->container, "wav") << c.name;
    EXPECT_EQ(decoded->codec, "pcm_s16le") << c.name;
    EXPECT_EQ(decoded->sampleRate, 16000) << c.name;
    EXPECT_EQ(decoded->channels, 1) << c.name;
    EXPECT_NEAR(decoded->seconds(), *c.seconds, 0.01) << c.name;
    // The tone's amplitude of 8000 is about 0.244 of full scale; the check would catch a clip that
    // is silent or wrongly scaled.
    EXPECT_NEAR(decoded->peak, 8000.0 / 32768, 0.02) << c.name;
    fs::remove_all(destination.parent_path());
  }
}

TEST_F(AudioPartsTest, ReadingGivesScaledSamplesASecondAtATimeAndStopsWhereTheFileEnds) {
  std::vector<std::int16_t> samples(2500);
  // A ramp from -16384 to 8606 gives each frame its own value, so a read that starts or stops one
  // frame off is noticed.
  for (std::size_t i = 0; i < samples.size(); ++i) samples[i] = static_cast<std::int16_t>(int(i) * 10 - 16384);
  auto source = track(1000, samples);
  std::vector<std::size_t> chunks;
  std::vector<float> seen;
  // Asks for more than the file holds: the file ends early.
  ASSERT_TRUE(Parts::read(source, 200, 10000, [&](std::span<const float> chunk) {
    chunks.push_back(chunk.size());
    seen.insert(seen.end(), chunk.begin(), chunk.end());
  }));
  // One second is 1000 frames here. From frame 200 the file holds 2300 more, which come as two
  // full chunks and one of 300.
  EXPECT_EQ(chunks, (std::vector<std::size_t>{1000, 1000, 300}));
  ASSERT_EQ(seen.size(), 2300u);
  // Exact equality holds because dividing a 16-bit value by 32768, a power of two, loses nothing
  // in a float.
  EXPECT_EQ(seen[0], float(200 * 10 - 16384) / 32768.0f);
  EXPECT_EQ(seen[2299], float(2499 * 10 - 16384) / 32768.0f);

  auto gone = source;
  gone.url = folder_ / "missing.caf";
  EXPECT_EQ(Parts::read(gone, 0, 10, [](auto) {}), std::unexpected(Parts::Failure::trackUnreadable));
}

}  // namespace
