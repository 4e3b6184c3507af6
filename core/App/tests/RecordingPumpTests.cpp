#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "core/App/RecordingPump.hpp"

namespace {

using namespace tallowmere;

struct BeatCase {
  std::int64_t beat;
  RecordingActivity activity;
  bool panel;
  bool calls;
};

TEST(RecordingPump, WhichBeatsCallTheRefresh) {
  const auto rec = RecordingActivity::recording(10);
  const auto paused = RecordingActivity::paused(10);
  const auto none = RecordingActivity::none();
  const BeatCase cases[] = {
      {0, rec, false, true},      {0, paused, false, true},    {3, rec, false, true},  {3, paused, false, false},
      {30, rec, false, true},     {30, paused, false, true},   {1, rec, false, false}, {2, rec, false, false},
      {1, rec, true, true},       {29, paused, true, false},   {-3, rec, false, true}, {-4, rec, false, false},
      {-30, paused, false, true}, {-31, paused, false, false}, {0, none, true, false}, {30, none, false, false},
      {3, none, true, false},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RecordingPump::callsIn(c.beat, c.activity, c.panel), c.calls)
        << "beat " << c.beat << " kind " << static_cast<int>(c.activity.kind) << " panel " << c.panel;
  }
}

// Stands in for the shell's repeating timer: counts beats from 1 after each start and asks the
// rule on every beat, as the shell does.
class FakeBeatTimer {
 public:
  int refreshesOver(double seconds, const RecordingActivity& activity, bool panelIsShown) {
    int refreshes = 0;
    const int beats = static_cast<int>(seconds * RecordingPump::beatsPerSecond);
    for (int i = 0; i < beats; ++i) {
      ++counter_;
      if (RecordingPump::callsIn(counter_, activity, panelIsShown)) ++refreshes;
    }
    return refreshes;
  }

 private:
  std::int64_t counter_ = 0;
};

struct RateCase {
  const char* name;
  RecordingActivity activity;
  bool panel;
  double seconds;
  int refreshes;
};

TEST(RecordingPump, RefreshesPerSecondFollowThePanelAndThePause) {
  const RateCase cases[] = {
      {"recording, panel closed: ten a second", RecordingActivity::recording(1), false, 2, 20},
      {"recording, panel open: thirty a second", RecordingActivity::recording(1), true, 2, 60},
      {"paused: once a second", RecordingActivity::paused(1), false, 3, 3},
      {"paused with the panel open: still once a second", RecordingActivity::paused(1), true, 3, 3},
      {"nothing recording: never", RecordingActivity::none(), true, 2, 0},
  };
  for (const auto& c : cases) {
    FakeBeatTimer timer;
    EXPECT_EQ(timer.refreshesOver(c.seconds, c.activity, c.panel), c.refreshes) << c.name;
  }
}

TEST(RecordingPump, PausedRecordingIsLookedAtWithinOneSecond) {
  FakeBeatTimer timer;
  EXPECT_EQ(timer.refreshesOver(0.9, RecordingActivity::paused(1), false), 0);
  EXPECT_EQ(timer.refreshesOver(0.1, RecordingActivity::paused(1), false), 1);
}

struct AheadCase {
  std::int64_t beat;
  RecordingActivity activity;
  bool panel;
  std::int64_t ahead;
};

TEST(RecordingPump, TheTimerWakesOnlyForTheNextBeatThatCalls) {
  const auto rec = RecordingActivity::recording(10);
  const auto paused = RecordingActivity::paused(10);
  const AheadCase cases[] = {
      {0, rec, true, 1},
      {7, rec, true, 1},
      {0, rec, false, 3},
      {1, rec, false, 2},
      {2, rec, false, 1},
      {3, rec, false, 3},
      {0, paused, false, 30},
      {1, paused, false, 29},
      {29, paused, true, 1},
      {30, paused, true, 30},
      {-1, rec, false, 1},
      {-2, paused, false, 2},
      {5, RecordingActivity::none(), false, 1},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(RecordingPump::beatsToNextCall(c.beat, c.activity, c.panel), c.ahead)
        << "beat " << c.beat << " kind " << static_cast<int>(c.activity.kind) << " panel " << c.panel;
  }
}

// A stretch of a recording as the timer meets it: the activity and the panel for so many beats.
// The model learns a pause or a resume only from a refresh, so an activity changes on a beat that
// refreshed; the panel opens or closes on any beat, and its opening wakes the timer at once.
struct Stretch {
  RecordingActivity activity;
  bool panel;
  int beats;
};

// The beats that refresh, once counted on every beat and once waking only where the rule says the
// next call comes: the same beats, whatever the panel and the pauses do in between.
TEST(RecordingPump, WakingOnlyForCallsRefreshesOnTheSameBeatsAsBeatingEveryBeat) {
  const auto rec = RecordingActivity::recording(1);
  const auto paused = RecordingActivity::paused(1);
  const std::vector<std::vector<Stretch>> recordings = {
      {{rec, false, 95}},
      {{rec, true, 40}, {rec, false, 61}, {rec, true, 7}, {rec, false, 50}},
      {{rec, false, 30}, {paused, false, 90}, {rec, false, 33}},
      {{rec, true, 5}, {paused, true, 25}, {paused, false, 17}, {paused, true, 43}, {rec, true, 4}},
  };
  for (std::size_t r = 0; r < recordings.size(); ++r) {
    const auto& stretches = recordings[r];
    std::vector<Stretch> at(1, stretches.front());  // at[beat]: what holds on that beat
    for (const auto& stretch : stretches) at.insert(at.end(), stretch.beats, stretch);
    const auto last = static_cast<std::int64_t>(at.size()) - 1;

    std::vector<std::int64_t> everyBeat, woken;
    for (std::int64_t beat = 1; beat <= last; ++beat)
      if (RecordingPump::callsIn(beat, at[beat].activity, at[beat].panel)) everyBeat.push_back(beat);
    for (std::int64_t beat = 0; beat < last;) {
      // Planned after the beat's refresh, which told the activity that holds from the next beat.
      const auto& learned = at[std::min(beat + 1, last)].activity;
      std::int64_t next = beat + RecordingPump::beatsToNextCall(beat, learned, at[beat].panel);
      for (std::int64_t b = beat + 1; b < next && b <= last; ++b)
        if (at[b].panel && !at[b - 1].panel) next = b;  // the panel opened while the timer slept
      beat = next;
      if (beat <= last && RecordingPump::callsIn(beat, at[beat].activity, at[beat].panel)) woken.push_back(beat);
    }
    EXPECT_EQ(woken, everyBeat) << "recording " << r;
  }
}

// With the panel hidden a running recording is looked at just after its clock turns a whole
// second: never before the turn (the look would find the old second), never long after it, and
// never sooner than a tenth of a second, however close the turn.
struct ClockTurnCase {
  const char* name;
  double elapsed;
  int milliseconds;
};

TEST(RecordingPump, WithThePanelHiddenTheLookComesJustAfterTheClockTurns) {
  const ClockTurnCase cases[] = {
      {"on a turn: the next one, a second on", 7.0, 1010},
      {"a quarter past: three quarters on", 7.25, 760},
      {"a part of a millisecond past: the whole second", 0.0004, 1010},
      {"half a second in", 0.5, 510},
      {"just before a turn: not sooner than a tenth", 7.995, 100},
      {"a tenth before: just after it", 7.9, 110},
      {"an hour in", 3600.625, 385},
      {"not a number: a second on", std::numeric_limits<double>::quiet_NaN(), 1010},
  };
  for (const auto& c : cases) EXPECT_EQ(RecordingPump::millisecondsToClockTurn(c.elapsed), c.milliseconds) << c.name;
}

TEST(RecordingPump, OnlyARunningRecordingWithThePanelHiddenWaitsForTheClock) {
  struct Case {
    RecordingActivity activity;
    bool panel;
    bool waits;
  };
  const Case cases[] = {
      {RecordingActivity::recording(3), false, true},
      {RecordingActivity::recording(3), true, false},
      {RecordingActivity::paused(3), false, false},
      {RecordingActivity::none(), false, false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(RecordingPump::waitsForClockTurn(c.activity, c.panel), c.waits)
        << "kind " << static_cast<int>(c.activity.kind) << " panel " << c.panel;
}

}  // namespace
