#include <gtest/gtest.h>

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
// beat with the panel shown, every third with it hidden, every thirtieth while paused.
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
  const std::vector<Step> steps{
      {"recording, panel hidden: three beats a wake", [] {}, 100, 0},
      {"a wake counts the three beats", [&] { pump.beat(); }, 100, 3},
      {"the panel opens: the next beat at once", [&] { panel = true, pump.panelShown(); }, 0, 3},
      {"with the panel shown: every beat", [&] { pump.beat(); }, 33, 4},
      {"again", [&] { pump.beat(); }, 33, 5},
      {"the panel closes: up to the next third beat", [&] { panel = false, pump.beat(); }, 100, 6},
      {"paused: the next third beat learns it", [&] { model->recording().pauseRecording(); }, 100, 6},
      {"learned: up to the thirtieth beat", [&] { pump.beat(); }, 700, 9},
      {"resumed: the paused recording's next wake learns it", [&] { model->recording().resumeRecording(); }, 700, 9},
      {"learned: every third beat again", [&] { pump.beat(); }, 100, 30},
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
