/*
 * Checks what the model decides and reports around a recording: which source switches are stored,
 * whether a start is possible, when the terms are asked for, what is read again as the panel
 * opens, and what the menu bar shows. Each test launches the fixture's model, changes a switch or
 * a fake's answer, and compares the model's state, the stored settings or the logged events. A
 * start yields a session only once the terms are accepted, so the tests that need one accept them
 * first.
 */
#include "core/App/AppRecording.hpp"
#include "core/App/MenuBarStatus.hpp"
#include "core/App/SetupModel.hpp"
#include "core/App/tests/AppModelFixture.hpp"
#include "core/Capture/RecordingSession.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Settings/RecordingSettings.hpp"

namespace appmodeltest {
namespace {

TEST_F(AppModelTest, SwitchesAreStoredAndCountedOnlyWhenTheyChange) {
  launch();
  acceptTerms();
  // Counts the events logged so far, so the expectations below are running totals: switching the
  // microphone off and on again makes 2, and switching system audio off makes 3, with the repeated
  // call adding nothing.
  const auto changes = [this] { return std::ranges::count(eventNames(), "setting_changed"); };
  model->recording().setMicrophone(true);
  EXPECT_EQ(changes(), 0) << "the microphone is on already";
  model->recording().setMicrophone(false);
  // A fresh Settings over the same store reads what was written there, not what the model
  // remembers.
  EXPECT_FALSE(Settings(settingsStore).recording().microphoneOn());
  model->recording().setMicrophone(true);
  EXPECT_TRUE(Settings(settingsStore).recording().microphoneOn());
  EXPECT_EQ(changes(), 2);
  model->recording().setSystemAudio(false);
  model->recording().setSystemAudio(false);
  EXPECT_EQ(changes(), 3);
  EXPECT_FALSE(model->state().systemAudioOn);
}

TEST_F(AppModelTest, TheScreenPermissionIsRequestedOncePerProcess) {
  launch();
  model->recording().setScreen(true);
  model->recording().setScreen(false);
  model->recording().setScreen(true);
  // The screen is switched on twice but asked for once. The switch is stored as on even though the
  // permission is still needed.
  EXPECT_EQ(engine->screenAsked, 1);
  EXPECT_TRUE(Settings(settingsStore).recording().screenOn());
  EXPECT_TRUE(model->recording().screenNeedsPermission());
}

TEST_F(AppModelTest, WhetherARecordingCanStart) {
  // The permission matters only while the microphone is switched on: a refusal blocks the start in
  // the third row but not in the fourth, where the microphone is off. A permission not asked for
  // yet does not block, since the start itself can ask.
  struct Case {
    const char* name;
    bool microphone;
    bool systemAudio;
    MicrophonePermission permission;
    bool canStart;
    bool bothOff;
    bool refused;
  };
  using P = MicrophonePermission;
  const std::vector<Case> cases{
      {"both on and allowed", true, true, P::allowed, true, false, false},
      {"both off", false, false, P::allowed, false, true, false},
      {"refused microphone blocks even with system audio", true, true, P::refused, false, false, true},
      {"refused microphone switched off", false, true, P::refused, true, false, false},
      {"not asked yet", true, false, P::notAsked, true, false, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The old model goes before the permission changes, so that launch() builds the next one on
    // the new value. The settings store is carried from row to row, which is why both switches are
    // set explicitly below.
    model.reset();
    engine->permission = c.permission;
    launch();
    model->recording().setMicrophone(c.microphone);
    model->recording().setSystemAudio(c.systemAudio);
    // The terms are not accepted anywhere in this test, so a true answer here also shows that
    // missing terms alone do not rule out a start.
    EXPECT_EQ(model->recording().canStartRecording(), c.canStart);
    EXPECT_EQ(model->recording().bothSourcesAreOff(), c.bothOff);
    EXPECT_EQ(model->recording().microphoneIsRefused(), c.refused);
  }
}

TEST_F(AppModelTest, AStartWithoutTheTermsAsksForThemNearThePanelUntilTheyAreAccepted) {
  launch();
  std::vector<bool> asked;
  // Keeping the argument of each request lets one comparison check both that there was a single
  // request and that it asked for the place near the panel.
  model->showTerms = [&](bool nearPanel) { asked.push_back(nearPanel); };
  EXPECT_FALSE(model->termsAccepted());
  model->recording().startRecording();
  EXPECT_EQ(asked, std::vector<bool>{true});
  EXPECT_EQ(model->recording().session(), nullptr);
  // The callback above opens no window, so the test reports the opening to the model itself.
  model->setTermsWindowOpen(true);
  EXPECT_FALSE(model->recording().canStartRecording()) << "the start waits for the terms window it opened";

  model->acceptTerms();
  EXPECT_TRUE(model->termsAccepted());
  EXPECT_FALSE(model->state().termsAskedByStart);
  // Accepting is enough to allow a start again: the terms window still counts as open here and is
  // reported closed only on the next line.
  EXPECT_TRUE(model->recording().canStartRecording());
  model->setTermsWindowOpen(false);
  EXPECT_FALSE(model->state().termsWindowOpen);
  start();
  EXPECT_NE(model->recording().session(), nullptr);
  EXPECT_EQ(asked.size(), 1u);
  model->recording().finishRecording();
}

TEST_F(AppModelTest, OpeningThePanelReadsTheFactsAgain) {
  launch();
  // The permission changes after the launch, so the model can show the refusal only by reading it
  // again when the panel opens.
  engine->permission = MicrophonePermission::refused;
  model->recording().panelWillOpen();
  model->recording().panelWillOpen();
  EXPECT_EQ(model->state().panelOpenings, 2);
  EXPECT_TRUE(model->state().panelIsOpen);
  EXPECT_EQ(model->state().microphonePermission, MicrophonePermission::refused);
  // The two openings account for both kicks, so the launch added none.
  EXPECT_EQ(transcriptions->kicks, 2);
  model->recording().panelDidClose();
  EXPECT_FALSE(model->state().panelIsOpen);
}

TEST_F(AppModelTest, TheStatusAndTheRunningRecordFollowTheRecording) {
  launch();
  acceptTerms();
  EXPECT_EQ(model->recording().menuBarStatus().icon, StatusIcon::idle);
  EXPECT_EQ(model->recording().runningRecordingID(), std::nullopt);
  start();
  ASSERT_NE(model->recording().session(), nullptr);
  record(1.0);
  EXPECT_EQ(model->recording().menuBarStatus().icon, StatusIcon::recording);
  // The running ID has a value only while a recording exists: it is empty before the start, equals
  // the session's ID here, and is empty again after the finish.
  EXPECT_EQ(model->recording().runningRecordingID(), model->recording().session()->id());
  model->recording().pauseRecording();
  EXPECT_EQ(model->recording().menuBarStatus().icon, StatusIcon::paused);
  model->recording().finishRecording();
  EXPECT_EQ(model->recording().runningRecordingID(), std::nullopt);
}

}  // namespace
}  // namespace appmodeltest
