#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

#include "app/Panel/tests/PanelFixture.hpp"
#include "app/Shell/RecordingPumpTimer.hpp"
#include "app/Shell/tests/ShellParts.hpp"

namespace {

using namespace appmodeltest;
using tallowmere::app::RecordingPumpTimer;

class RecordingPumpTimerTest : public WindowOverModelTest {};

// The timer over the real model of a recording: after each step, how long it sleeps before its
// next wake and how many beats it has counted. A wake is due on the beats that refresh: every
// beat with the panel shown, every thirtieth while paused, and with the panel hidden just after
// the recording's clock turns its next whole second (the session's clock is the test's).
TEST_F(RecordingPumpTimerTest, TheTimerSleepsUntilTheNextBeatThatRefreshes) {
  launch();
  acceptTerms();
  bool panel = false;
  RecordingPumpTimer pump(model->held(model->recording()), {.panelIsShown = [&] { return panel; }, .everyBeat = {}});
  EXPECT_FALSE(pump.isRunning());
  EXPECT_EQ(partsOf(pump).nextWakeMs(), 0);
  startAndWait();

  struct Step {
    const char* what;
    std::function<void()> act;
    int sleepsMs;
    std::int64_t beats;
  };
  auto later = [&](int milliseconds) { clock->advance(std::chrono::milliseconds(milliseconds)); };
  const std::vector<Step> steps{
      {"recording, panel hidden: until just after the clock's first turn", [] {}, 1010, 0},
      {"a wake a quarter of a second in: three quarters on", [&] { later(250), pump.beat(); }, 760, 30},
      {"woken just after the turn: a second on", [&] { later(760), pump.beat(); }, 1000, 53},
      {"the panel opens: the next beat at once", [&] { panel = true, pump.panelShown(); }, 0, 53},
      {"with the panel shown: every beat", [&] { later(33), pump.beat(); }, 33, 54},
      {"again", [&] { later(33), pump.beat(); }, 33, 55},
      {"the panel closes: until just after the clock turns", [&] { later(34), panel = false, pump.beat(); }, 900, 56},
      {"paused: the wake learns it", [&] { model->recording().pauseRecording(); }, 900, 56},
      {"learned: up to the next thirtieth beat", [&] { later(900), pump.beat(); }, 233, 83},
      {"resumed: the paused recording's next wake learns it", [&] { model->recording().resumeRecording(); }, 233, 83},
      {"learned: just after the clock's next turn", [&] { later(233), pump.beat(); }, 667, 90},
  };
  for (const auto& step : steps) {
    step.act();
    EXPECT_TRUE(pump.isRunning()) << step.what;
    EXPECT_EQ(partsOf(pump).nextWakeMs(), step.sleepsMs) << step.what;
    EXPECT_EQ(partsOf(pump).beats(), step.beats) << step.what;
  }

  model->recording().discardRecording();
  drainUntil([&] { return !model->isRecordingOrPaused(); });
  EXPECT_FALSE(pump.isRunning());
  EXPECT_EQ(partsOf(pump).nextWakeMs(), 0);
}

}  // namespace
