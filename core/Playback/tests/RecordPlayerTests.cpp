/*
 * Drives a RecordPlayer over the real engine with a virtual sink, a hand-drained main queue and a
 * hand-beaten ticker, so that time passes only where a test says so. Most of the behaviour is
 * written as lists of steps, which take() turns into player calls and lets settle before the next
 * one. The player's log lines and events land in vectors of the fixture, where the tests compare
 * them with its state, position and counters. The RecordPlayerRules tests need no player: they
 * check its static calculations on plain values.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/MainQueue.hpp"
#include "core/Events/ProgramEvents.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Playback/EnginePlayback.hpp"
#include "core/Playback/PositionTicker.hpp"
#include "core/Playback/RecordPlayer.hpp"
#include "core/Playback/tests/PlaybackProbes.hpp"
#include "core/Playback/tests/TrackFixtures.hpp"
#include "core/Playback/tests/VirtualAudioSink.hpp"
#include "core/TranscriptOutput/DisplayLine.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {
namespace {

using playbacktest::level;
using playbacktest::TrackFolder;
using State = RecordPlayer::State;
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
constexpr double infinity = std::numeric_limits<double>::infinity();

// Refuses each level and drops what is written, so the tests read log lines only from the callback
// that fills `lines_`.
class QuietSystemLog : public marlowgate::SystemLog {
 public:
  bool isEnabled(marlowgate::LogLevel) const override { return false; }
  void write(std::string_view, std::string_view, marlowgate::LogLevel, std::string_view) override {}
};

// Beats when the test says so.
class ManualTicker final : public PositionTicker {
 public:
  // The interval is ignored, since beat() alone decides when a callback runs. The returned
  // observation erases its entry through `this`, so the ticker must outlive it.
  base::Observation every(double, std::function<void()> beat) override {
    // Keys are not reused, so ending an old observation cannot erase a newer callback.
    const int key = next_++;
    beats_[key] = std::move(beat);
    return base::Observation([this, key] { beats_.erase(key); });
  }
  void beat() {
    auto beats = beats_;  // a beat may end its own observation
    // Walking the copy keeps the iteration valid and the running callback alive when its own entry
    // is erased. The lookup in `beats_` then skips a callback that an earlier one in the same
    // round has ended.
    for (auto& [key, beat] : beats)
      if (beats_.contains(key)) beat();
  }

 private:
  int next_ = 0;
  std::map<int, std::function<void()>> beats_;
};

// One step the person or the clock takes.
struct Step {
  // What `a` and `b` mean depends on the kind. For open, `a` is the position and `b` the length;
  // for openBroken, seek and scrub, `a` is the position; for moment they are start and end; for
  // advance, `a` is the seconds that pass. The other kinds read neither.
  enum Kind { open, openBroken, play, pause, seek, scrub, endScrub, moment, close, advance, outputBreaks } kind;
  double a = 0;
  double b = 0;
};

// The player over the real engine, whose sink's clock moves only on `advance`. The record is
// 10 s long; its one track 12 s of a steady level.
class RecordPlayerTest : public ::testing::Test {
 protected:
  void take(const Step& step) {
    switch (step.kind) {
      case Step::open:
        // A `b` of 0, the default, means the usual length of 10 s, so a step cannot ask for a
        // record of no length. `{open, 0, 125}` opens at 0 with a length of 125 s over the same 12
        // s track.
        player_.open(record_, folder_.path(), step.b == 0 ? 10 : step.b, step.a, std::vector{track_});
        break;
      case Step::openBroken:
        player_.open(record_, folder_.path(), 10, step.a, std::vector{folder_.path() / "gone.caf"});
        break;
      case Step::play:
        player_.play();
        break;
      case Step::pause:
        player_.pause();
        break;
      case Step::seek:
        player_.seek(step.a);
        break;
      case Step::scrub:
        player_.scrub(step.a);
        break;
      case Step::endScrub:
        player_.endScrub();
        break;
      case Step::moment:
        player_.playMoment(step.a, step.b);
        break;
      case Step::close:
        player_.close();
        break;
      case Step::outputBreaks:
        sink_->breakOutput();
        break;
      case Step::advance:
        // Time passes: the engine's queued work has run, the sink pulls, the main thread turns
        // and the ticker beats.
        probeOf(*engine_).waitUntilQueuedWorkRan();
        // The sink must pull before the main queue is drained, so that an end of sound reported by
        // this pull is handled within the same step.
        sink_->advanceSeconds(step.a);
        main_.drain();
        ticker_->beat();
        break;
    }
    // Each step ends settled: the work it queued on the engine has run, and what that work posted
    // to the main queue is delivered. Without this, a check right after a step could still see the
    // state from before it.
    probeOf(*engine_).waitUntilQueuedWorkRan();
    main_.drain();
  }
  void run(const std::vector<Step>& steps) {
    for (const auto& step : steps) take(step);
  }
  std::vector<std::string> codes() const {
    std::vector<std::string> codes;
    for (const auto& line : lines_) codes.push_back(line.code);
    return codes;
  }

  // The order of the members matters: `track_` writes its file into `folder_` while it is being
  // initialised, so the folder must exist first.
  TrackFolder folder_;
  base::UUID record_ = base::UUID::random();
  // The track outlasts the 10 s record by 2 s, so a stop at 10 comes from the record's length and
  // not from the samples running out.
  std::filesystem::path track_ = folder_.track("microphone.caf", 48000, 12, level(0.25));
  base::ManualMainQueue main_;
  std::shared_ptr<VirtualAudioSink> sink_ = std::make_shared<VirtualAudioSink>(48000, 0);
  std::shared_ptr<EnginePlayback> engine_ = std::make_shared<EnginePlayback>(sink_);
  std::shared_ptr<ManualTicker> ticker_ = std::make_shared<ManualTicker>();
  std::vector<marlowgate::LogLine> lines_;
  std::vector<TallowmereEvent> events_;
  std::shared_ptr<marlowgate::Log> log_ = std::make_shared<marlowgate::Log>(
      marlowgate::FixedText("app.tallowmere"), nullptr, [] { return marlowgate::Timestamp{}; },
      [this](const marlowgate::LogLine& line) { lines_.push_back(line); }, std::make_shared<QuietSystemLog>());
  // Declared last, so it is destroyed first, while the vectors its callbacks fill and the queue it
  // holds by reference still exist.
  RecordPlayer player_{engine_, log_, [this](const TallowmereEvent& event) { events_.push_back(event); }, main_,
                       ticker_};
};

// What one list of steps must leave behind. `started` and `failed` are increases during the case,
// not totals. `sinkStarts` can exceed `started`, because a seek while playing begins a new run of
// sound without counting as another start.
struct Case {
  const char* name;
  std::vector<Step> steps;
  State state;
  double position;
  std::int64_t started;
  std::int64_t failed;
  std::vector<std::string> codes;
  int sinkStarts;  // runs of sound started
};

TEST_F(RecordPlayerTest, CommandsMoveThePlayerAsItsStatesAllow) {
  const std::vector<std::string> started{"playback.started"};
  const std::vector<std::string> startedStopped{"playback.started", "playback.stopped"};
  const std::vector<std::string> unavailable{"playback.unavailable"};
  // Positions follow from adding up the steps. Playing from 0 for 1 s, seeking to 5 and playing 1
  // s more gives 6, with two runs of sound but one start. Playing 2.5 s from 8 would reach 10.5,
  // so the record stops at its length, 10. In the drag that resumes, the steps to 5 and 6 start no
  // sound themselves: only its end does, and 1 s later the playhead is at 7.
  const std::vector<Case> cases{
      {"open past the length: at the end", {{Step::open, 20}}, State::paused, 10, 0, 0, {}, 0},
      {"open before the start: at 0", {{Step::open, -4}}, State::paused, 0, 0, 0, {}, 0},
      {"open at no number: at 0", {{Step::open, nan}}, State::paused, 0, 0, 0, {}, 0},
      {"play at the end starts from 0", {{Step::open, 10}, {Step::play}}, State::playing, 0, 1, 0, started, 1},
      {"play within 0.05 s of the end starts from 0",
       {{Step::open, 9.96}, {Step::play}},
       State::playing,
       0,
       1,
       0,
       started,
       1},
      {"play 0.06 s before the end starts there",
       {{Step::open, 9.94}, {Step::play}},
       State::playing,
       9.94,
       1,
       0,
       started,
       1},
      {"play without a record does nothing", {{Step::play}}, State::idle, 0, 0, 0, {}, 0},
      {"play while playing does nothing",
       {{Step::open, 1}, {Step::play}, {Step::play}},
       State::playing,
       1,
       1,
       0,
       started,
       1},
      {"the playhead follows the sound",
       {{Step::open, 2}, {Step::play}, {Step::advance, 1.5}},
       State::playing,
       3.5,
       1,
       0,
       started,
       1},
      {"pause keeps the playhead where the sound was",
       {{Step::open, 2}, {Step::play}, {Step::advance, 1}, {Step::pause}},
       State::paused,
       3,
       1,
       0,
       startedStopped,
       1},
      {"the end of the record pauses at its length",
       {{Step::open, 8}, {Step::play}, {Step::advance, 2.5}},
       State::paused,
       10,
       1,
       0,
       startedStopped,
       1},
      {"a stopped sound's late end does not move the playhead",
       {{Step::open, 8}, {Step::play}, {Step::advance, 1}, {Step::pause}, {Step::advance, 5}},
       State::paused,
       9,
       1,
       0,
       startedStopped,
       1},
      {"seek while paused moves without sound", {{Step::open}, {Step::seek, 5}}, State::paused, 5, 0, 0, {}, 0},
      {"seek while playing restarts there and counts nothing",
       {{Step::open}, {Step::play}, {Step::advance, 1}, {Step::seek, 5}, {Step::advance, 1}},
       State::playing,
       6,
       1,
       0,
       started,
       2},
      {"seek past the end: at the end", {{Step::open}, {Step::seek, infinity}}, State::paused, 10, 0, 0, {}, 0},
      {"seek to no number: at 0", {{Step::open, 4}, {Step::seek, nan}}, State::paused, 0, 0, 0, {}, 0},
      {"seek before the start: at 0", {{Step::open, 4}, {Step::seek, -infinity}}, State::paused, 0, 0, 0, {}, 0},
      {"tracks that do not open fail", {{Step::openBroken, 3}}, State::failed, 3, 0, 1, unavailable, 0},
      {"after a failure play and seek do nothing",
       {{Step::openBroken, 3}, {Step::play}, {Step::seek, 5}},
       State::failed,
       3,
       0,
       1,
       unavailable,
       0},
      {"opening again recovers from a failure",
       {{Step::openBroken, 3}, {Step::open, 4}, {Step::play}},
       State::playing,
       4,
       1,
       1,
       {"playback.unavailable", "playback.started"},
       1},
      {"an output that breaks while playing fails",
       {{Step::open}, {Step::play}, {Step::advance, 1}, {Step::outputBreaks}},
       State::failed,
       1,
       1,
       1,
       {"playback.started", "playback.unavailable"},
       1},
      {"a drag begun while paused never starts sound",
       {{Step::open, 1}, {Step::scrub, 3}, {Step::scrub, 4}, {Step::endScrub}},
       State::paused,
       4,
       0,
       0,
       {},
       0},
      {"a drag begun while playing resumes at its last step, without a log line",
       {{Step::open},
        {Step::play},
        {Step::advance, 1},
        {Step::scrub, 5},
        {Step::scrub, 6},
        {Step::endScrub},
        {Step::advance, 1}},
       State::playing,
       7,
       1,
       0,
       started,
       2},
      {"close forgets the record", {{Step::open, 4}, {Step::play}, {Step::close}}, State::idle, 0, 1, 0, started, 1},
      {"close forgets a drag: its end starts no sound",
       {{Step::open}, {Step::play}, {Step::scrub, 3}, {Step::close}, {Step::endScrub}},
       State::idle,
       0,
       1,
       0,
       started,
       1},
      {"a failure during a drag: its end starts no sound",
       {{Step::open}, {Step::play}, {Step::scrub, 3}, {Step::openBroken, 3}, {Step::endScrub}},
       State::failed,
       3,
       1,
       1,
       {"playback.started", "playback.unavailable"},
       1},
      {"a moment while playing pauses the record first",
       {{Step::open}, {Step::play}, {Step::advance, 1}, {Step::moment, 5, 6}},
       State::paused,
       1,
       1,
       0,
       startedStopped,
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share one player, so each begins by closing what the last one left, be it a
    // record, a drag or a failure. The advance of 0 s lets late work settle before the lines and
    // events are cleared.
    player_.close();
    take(Step{Step::advance, 0});
    lines_.clear();
    events_.clear();
    // The counters run on from case to case, so their values here are subtracted from those after
    // the steps.
    const auto startsBefore = sink_->starts();
    const auto startedBefore = player_.started(), failedBefore = player_.failed();

    run(c.steps);
    EXPECT_EQ(player_.state(), c.state);
    // Each expected position is a whole frame at 48 kHz; 9.94 s is frame 477,120. The tolerance
    // therefore covers rounding of doubles only, as one frame is about 0.00002 s.
    EXPECT_NEAR(player_.position(), c.position, 1e-9);
    EXPECT_EQ(player_.started() - startedBefore, c.started);
    EXPECT_EQ(player_.failed() - failedBefore, c.failed);
    EXPECT_EQ(codes(), c.codes);
    EXPECT_EQ(sink_->starts() - startsBefore, c.sinkStarts);
  }
}

TEST_F(RecordPlayerTest, PlayingRecordsItsUsageAndFailingRecordsTheError) {
  // Both functions are set before play because the started line reports their answers, as
  // `capturing=true` and `device=bluetooth`.
  player_.outputDeviceKind = [] { return AudioDeviceKind::bluetooth; };
  player_.isCapturing = [] { return true; };
  int willPlay = 0;
  auto heardWillPlay = player_.willPlay.listen([&] { ++willPlay; });
  run({{Step::open, 0, 125}, {Step::play}});
  EXPECT_TRUE(player_.hasPlayedThisRecord());
  take(Step{Step::openBroken});
  // Still 1 after the second open: a load that fails does not announce that sound is about to
  // play.
  EXPECT_EQ(willPlay, 1);
  ASSERT_EQ(events_.size(), 2u);
  EXPECT_EQ(events_[0], events::featureUsed(usage::UsedFeature::playRecord, usage::EntryMethod::app));
  EXPECT_EQ(events_[1], events::errorShown(ErrorCode::playbackUnavailable));
  ASSERT_EQ(lines_.size(), 2u);
  // The length is logged as a range and not as the number: 125 s lies between 60 and 300, which
  // gives 1_to_5_min.
  EXPECT_EQ(lines_[0].text(), "playback.started capturing=true device=bluetooth length=1_to_5_min");
  EXPECT_EQ(lines_[1].text(), "playback.unavailable");
  // Opening starts this afresh, even though the step used the same record id as before.
  EXPECT_FALSE(player_.hasPlayedThisRecord());
}

TEST_F(RecordPlayerTest, AMomentSoundsWithoutMovingThePlayheadAndEndsByItself) {
  run({{Step::open, 3}, {Step::moment, 5, 6}});
  ASSERT_TRUE(player_.moment().has_value());
  EXPECT_EQ(*player_.moment(), (RecordPlayer::Moment{record_, 5, 6}));
  take(Step{Step::advance, 0.5});
  EXPECT_EQ(player_.position(), 3);
  EXPECT_EQ(player_.state(), State::paused);
  EXPECT_DOUBLE_EQ(probeOf(player_).momentElapsed(), 0.5);
  // 0.5 + 0.7 makes 1.2 s, more than the 1 s between 5 and 6.
  take(Step{Step::advance, 0.7});  // past the moment's length: never beyond it, then gone
  EXPECT_FALSE(player_.moment().has_value());
  EXPECT_EQ(probeOf(player_).momentElapsed(), 0);
  EXPECT_EQ(player_.position(), 3);

  // A moment whose start is at or after its end ends on the main thread's next turn.
  player_.playMoment(7, 6);
  // playMoment() was called directly because take() ends with a drain, which would have ended this
  // moment before it could be seen.
  EXPECT_TRUE(player_.moment().has_value());
  main_.drain();
  EXPECT_FALSE(player_.moment().has_value());
  EXPECT_EQ(player_.state(), State::paused);

  // A failure reported while a moment sounds fails the player.
  run({{Step::moment, 1, 4}, {Step::advance, 0.2}, {Step::outputBreaks}});
  // Only 0.2 s of the 3 s moment had sounded, so the break fell inside it. The record itself was
  // paused throughout, so the failure does not depend on the state being playing.
  EXPECT_EQ(player_.state(), State::failed);
}

TEST_F(RecordPlayerTest, TheLoadedRecordIsToldToOtherThreadsFromOpenUntilClose) {
  // Fetched once, before a record is open, and read after each change: the same handle must follow
  // the player through open, failure and close.
  const auto played = player_.played();
  auto readElsewhere = [&played] {
    std::optional<base::UUID> seen;
    // Joining before `seen` is returned makes the other thread's write complete and visible here.
    std::jthread([&] { seen = played->get(); }).join();
    return seen;
  };
  EXPECT_EQ(readElsewhere(), std::nullopt);
  player_.open(record_, folder_.path(), 10, 0, std::vector{track_});
  EXPECT_EQ(readElsewhere(), record_);
  // A record whose tracks failed to load is still the loaded one: its copies stay.
  const auto another = base::UUID::random();
  player_.open(another, folder_.path(), 10, 0, std::vector{folder_.path() / "gone.caf"});
  EXPECT_EQ(player_.state(), State::failed);
  EXPECT_EQ(readElsewhere(), another);
  player_.close();
  EXPECT_EQ(readElsewhere(), std::nullopt);
}

TEST_F(RecordPlayerTest, ObserversHearOnlyRealChanges) {
  int changes = 0;
  auto observation = player_.observe([&] { ++changes; });
  take(Step{Step::open, 4});
  main_.drain();
  // The open's own changes have been delivered by now, so the count restarts from a settled
  // player. The seek to 4 and the pause then ask for what already holds and must tell observers
  // nothing.
  changes = 0;
  player_.seek(4);
  player_.pause();
  main_.drain();
  EXPECT_EQ(changes, 0);
  player_.seek(5);
  main_.drain();
  EXPECT_EQ(changes, 1);
}

// Each lower bound belongs to its own range: 59.9 s is still under a minute, while 60 s is already
// 1_to_5_min.
TEST(RecordPlayerRules, LengthTokensBucketByMinutes) {
  const std::vector<std::pair<double, std::string_view>> cases{
      {0, "under_1_min"},      {59.9, "under_1_min"},  {60, "1_to_5_min"},     {299, "1_to_5_min"},
      {300, "5_to_15_min"},    {900, "15_to_30_min"},  {1800, "30_to_60_min"}, {3600, "60_to_120_min"},
      {7199, "60_to_120_min"}, {7200, "over_120_min"},
  };
  for (const auto& [seconds, token] : cases) EXPECT_EQ(RecordPlayer::lengthToken(seconds).text(), token) << seconds;
}

// 0.00002 s at 48 kHz is 0.96 of a frame and gives 0, not 1. Negative times and NaN also give 0,
// and a product too large for 64 bits stops at INT64_MAX.
TEST(RecordPlayerRules, FramesAreTheFloorOfTimeTimesRate) {
  EXPECT_EQ(RecordPlayer::frame(1.5, 48000), 72000);
  EXPECT_EQ(RecordPlayer::frame(0.00002, 48000), 0);
  EXPECT_EQ(RecordPlayer::frame(-2, 48000), 0);
  EXPECT_EQ(RecordPlayer::frame(nan, 48000), 0);
  EXPECT_EQ(RecordPlayer::frame(1e300, 48000), INT64_MAX);
  EXPECT_EQ(RecordPlayer::time(72000, 48000), 1.5);
}

// `index` is the value currentTurn() answers with, so the expectations name lines by it.
DisplayLine turnLine(std::int64_t index, double start) {
  DisplayLine::Turn turn;
  turn.start = start;
  return {index, turn};
}

// A silence leaves the turn before it current, so 4.5 still gives 0. A gap hides the turn from its
// start up to, but not including, its end: 8 and 11.9 give none, and 12 gives turn 2 again. A
// position a hair before a start counts as having reached it, as 5 - 0.00005 gives 2.
TEST(RecordPlayerRules, TheCurrentTurnIsTheLastBegunUnlessInsideALaterGap) {
  const std::vector<DisplayLine> lines{
      turnLine(0, 0),  {1, DisplayLine::Silence{4, 1}},
      turnLine(2, 5),  {3, Transcript::Gap{marlowgate::Seconds(8), marlowgate::Seconds(12), std::nullopt}},
      turnLine(4, 20),
  };
  const std::vector<std::pair<double, std::optional<std::int64_t>>> cases{
      {0, 0},  {4.5, 0},  {5 - 0.00005, 2}, {7.9, 2}, {8, std::nullopt}, {11.9, std::nullopt},
      {12, 2}, {19.9, 2}, {20, 4},          {99, 4},
  };
  for (const auto& [position, turn] : cases) EXPECT_EQ(RecordPlayer::currentTurn(position, lines), turn) << position;
  EXPECT_EQ(RecordPlayer::currentTurn(3, {}), std::nullopt);
  EXPECT_EQ(RecordPlayer::currentTurn(-1, lines), std::nullopt);
}

// Tried first with no details.json and then with one that does not parse. Neither track exists in
// the folder, so the answer is a list of paths to try, not of files found.
TEST(RecordPlayerRules, AFolderWithoutReadableDetailsOffersTheMicrophoneAndTheSystemTrack) {
  TrackFolder folder;
  EXPECT_EQ(RecordPlayer::tracks(folder.path()),
            (std::vector{folder.path() / "microphone.caf", folder.path() / "system.caf"}));
  ASSERT_TRUE(base::files::writeAtomically(folder.path() / "details.json", std::string_view("{not json")));
  EXPECT_EQ(RecordPlayer::tracks(folder.path()),
            (std::vector{folder.path() / "microphone.caf", folder.path() / "system.caf"}));
}

}  // namespace
}  // namespace tallowmere
