#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <memory>

#include "core/Playback/EnginePlayback.hpp"
#include "core/Playback/tests/PlaybackProbes.hpp"
#include "core/Playback/tests/TrackFixtures.hpp"
#include "core/Playback/tests/VirtualAudioSink.hpp"

namespace tallowmere {
namespace {

using playbacktest::level;
using playbacktest::sine;
using playbacktest::TrackFolder;

constexpr int rate = 48000;

class EnginePlaybackTest : public ::testing::Test {
 protected:
  // The engine starts its sink on its queue: wait for that before moving the sink's clock.
  void play(double from, std::optional<double> to) {
    ASSERT_TRUE(engine_->play(from, to, [this] { ++finishes_; }).has_value());
    probeOf(*engine_).waitUntilQueuedWorkRan();
  }
  // Samples of the sink's output that carry sound.
  std::int64_t soundingFrames() const {
    std::int64_t count = 0;
    for (float s : sink_->output()) count += std::fabs(s) > 0.01f ? 1 : 0;
    return count;
  }

  TrackFolder folder_;
  std::shared_ptr<VirtualAudioSink> sink_ = std::make_shared<VirtualAudioSink>(rate, 960);
  std::unique_ptr<EnginePlayback> engine_ = std::make_unique<EnginePlayback>(sink_);
  std::atomic<int> finishes_{0};
};

TEST_F(EnginePlaybackTest, TracksOfDifferentRatesAreMixedSampleExactInStep) {
  const auto microphone = folder_.track("microphone.caf", 48000, 3, sine(440, 0.3));
  const auto system = folder_.track("system.caf", 16000, 3, sine(1000, 0.2));
  ASSERT_TRUE(engine_->load({microphone, system}).has_value());
  play(0.5, 1.5);
  sink_->advanceSeconds(1.2);

  const auto output = sink_->output();
  ASSERT_EQ(output.size(), std::size_t(1.2 * rate));
  // Frame i of the run is record time 0.5 + i / 48000 in both tracks; the 16 kHz track is
  // resampled, so its edges are left out of the comparison.
  double worst = 0;
  for (std::size_t i = 200; i < std::size_t(0.99 * rate); ++i) {
    const double t = 0.5 + double(i) / rate;
    worst = std::max(worst, std::fabs(output[i] - (sine(440, 0.3)(t) + sine(1000, 0.2)(t))));
  }
  EXPECT_LT(worst, 0.01);
  // The play ends at 1.5 s: silence after one second of sound.
  for (std::size_t i = std::size_t(1.01 * rate); i < output.size(); ++i) ASSERT_EQ(output[i], 0.0f) << i;
  EXPECT_EQ(finishes_, 1);
}

TEST_F(EnginePlaybackTest, LoadingKeepsWhatOpensAndFailsOnlyWhenNothingDoes) {
  const auto microphone = folder_.track("microphone.caf", 48000, 1, level(0.25));
  ASSERT_TRUE(engine_->load({folder_.path() / "missing.caf", microphone, folder_.path() / "details.json"}).has_value());
  play(0, std::nullopt);
  sink_->advanceSeconds(0.5);
  EXPECT_NEAR(sink_->output()[100], 0.25, 0.001);

  const auto failed = engine_->load({folder_.path() / "missing.caf"});
  ASSERT_FALSE(failed.has_value());
  EXPECT_EQ(failed.error(), PlaybackFailure::noTrackOpened);
  // The earlier track is still loaded.
  sink_->clearOutput();
  play(0, std::nullopt);
  sink_->advanceSeconds(0.5);
  EXPECT_NEAR(sink_->output()[100], 0.25, 0.001);

  EnginePlayback empty(sink_);
  EXPECT_EQ(empty.play(0, std::nullopt, [] {}).error(), PlaybackFailure::noTrackOpened);
}

TEST_F(EnginePlaybackTest, FinishesOnceWhenEveryTrackWithSoundHasBeenHeard) {
  // The system track is shorter than the start of the second case.
  const auto microphone = folder_.track("microphone.caf", 48000, 14, level(0.25));
  const auto system = folder_.track("system.caf", 16000, 11, level(0.25));
  ASSERT_TRUE(engine_->load({microphone, system}).has_value());

  play(10, 12);
  sink_->advanceSeconds(2.0);  // pulled, but the sink's latency is not yet heard
  EXPECT_EQ(finishes_, 0);
  sink_->advanceSeconds(0.1);
  EXPECT_EQ(finishes_, 1);
  sink_->advanceSeconds(1);
  EXPECT_EQ(finishes_, 1);
  // Both tracks sounded for their first second, the microphone alone for the second.
  const auto output = sink_->output();
  EXPECT_NEAR(output[std::size_t(0.5 * rate)], 0.5, 0.01);
  EXPECT_NEAR(output[std::size_t(1.5 * rate)], 0.25, 0.01);
  EXPECT_NEAR(double(soundingFrames()) / rate, 2.0, 0.002);

  finishes_ = 0;
  sink_->clearOutput();
  play(11.5, 13);  // the system track has nothing from 11.5 s on
  sink_->advanceSeconds(1.5);
  EXPECT_EQ(finishes_, 0);
  sink_->advanceSeconds(0.1);
  EXPECT_EQ(finishes_, 1);
  EXPECT_NEAR(double(soundingFrames()) / rate, 1.5, 0.002);
}

TEST_F(EnginePlaybackTest, ARangeWithoutSoundFinishesBeforePlayReturns) {
  const auto microphone = folder_.track("microphone.caf", 48000, 2, level(0.25));
  ASSERT_TRUE(engine_->load({microphone}).has_value());
  struct Case {
    const char* name;
    double from;
    std::optional<double> to;
  };
  const std::vector<Case> cases{
      {"past the end of every track", 5, std::nullopt},
      {"an end before the start", 1.5, 1.0},
      {"an end that is not a number", 1, std::numeric_limits<double>::quiet_NaN()},
  };
  for (const auto& c : cases) {
    int finished = 0;
    ASSERT_TRUE(engine_->play(c.from, c.to, [&] { ++finished; }).has_value()) << c.name;
    EXPECT_EQ(finished, 1) << c.name;
    EXPECT_EQ(engine_->elapsed(), 0) << c.name;
  }
}

TEST_F(EnginePlaybackTest, StartsThatAreNotANumberOrNegativePlayFromTheBeginning) {
  const auto microphone = folder_.track("microphone.caf", 48000, 2, [](double t) { return t < 0.01 ? 0.5 : 0.0; });
  ASSERT_TRUE(engine_->load({microphone}).has_value());
  for (double from : {-3.0, std::numeric_limits<double>::quiet_NaN()}) {
    sink_->clearOutput();
    play(from, std::nullopt);
    sink_->advanceSeconds(0.05);
    EXPECT_NEAR(sink_->output()[0], 0.5, 0.001) << from;
  }
}

TEST_F(EnginePlaybackTest, AStoppedOrReplacedPlayNeverFinishes) {
  const auto microphone = folder_.track("microphone.caf", 48000, 3, level(0.25));
  ASSERT_TRUE(engine_->load({microphone}).has_value());

  // Stopped before the queue started it: nothing sounds.
  ASSERT_TRUE(engine_->play(0, 1, [this] { ++finishes_; }).has_value());
  engine_->stop();
  probeOf(*engine_).waitUntilQueuedWorkRan();
  EXPECT_FALSE(sink_->isRunning());
  sink_->advanceSeconds(2);
  EXPECT_TRUE(sink_->output().empty());

  // Replaced halfway: only the second play finishes.
  std::atomic<int> second{0};
  play(0, 1);
  sink_->advanceSeconds(0.5);
  ASSERT_TRUE(engine_->play(2, 2.5, [&] { ++second; }).has_value());
  probeOf(*engine_).waitUntilQueuedWorkRan();
  sink_->advanceSeconds(2);
  EXPECT_EQ(finishes_, 0);
  EXPECT_EQ(second, 1);

  // Stopped while sounding: silent at once, and the sink's run ends.
  play(0, 2);
  sink_->advanceSeconds(0.5);
  engine_->stop();
  sink_->clearOutput();
  sink_->advanceSeconds(0.1);  // renders that come before the queue pauses the sink are silent
  for (float s : sink_->output()) ASSERT_EQ(s, 0.0f);
  probeOf(*engine_).waitUntilQueuedWorkRan();
  EXPECT_FALSE(sink_->isRunning());
  EXPECT_EQ(engine_->elapsed(), 0);
  EXPECT_EQ(finishes_, 0);
}

TEST_F(EnginePlaybackTest, ElapsedIsTheTimeHeardSinceThePlayStarted) {
  const auto microphone = folder_.track("microphone.caf", 48000, 5, level(0.25));
  ASSERT_TRUE(engine_->load({microphone}).has_value());
  EXPECT_EQ(engine_->elapsed(), 0);
  play(3, std::nullopt);
  EXPECT_EQ(engine_->elapsed(), 0);
  sink_->advance(960);  // the sink's latency: pulled, not heard yet
  EXPECT_EQ(engine_->elapsed(), 0);
  sink_->advance(4800);
  EXPECT_DOUBLE_EQ(engine_->elapsed(), 0.1);
  sink_->advance(48000);
  EXPECT_DOUBLE_EQ(engine_->elapsed(), 1.1);
  engine_->stop();
  EXPECT_EQ(engine_->elapsed(), 0);
}

TEST_F(EnginePlaybackTest, AnOutputThatCannotStartOrBreaksReportsAFailureAndNeverFinishes) {
  const auto microphone = folder_.track("microphone.caf", 48000, 3, level(0.25));
  ASSERT_TRUE(engine_->load({microphone}).has_value());
  std::atomic<int> failures{0};
  engine_->setFailureHandler([&] { ++failures; });

  sink_->failStarts(1);
  play(0, 1);
  EXPECT_EQ(failures, 1);
  sink_->advanceSeconds(2);
  EXPECT_EQ(finishes_, 0);

  play(0, 1);  // the next play starts the output again
  ASSERT_TRUE(sink_->isRunning());
  sink_->advanceSeconds(0.5);
  sink_->breakOutput();
  EXPECT_EQ(failures, 2);
  EXPECT_EQ(engine_->elapsed(), 0);
  EXPECT_EQ(finishes_, 0);
}

}  // namespace
}  // namespace tallowmere
