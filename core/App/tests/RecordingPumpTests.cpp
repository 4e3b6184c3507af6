#include <gtest/gtest.h>

#include <cstdint>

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

}  // namespace
