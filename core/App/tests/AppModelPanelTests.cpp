/*
 * Exercises what the menu bar panel asks of the model: its source switches, whether a recording
 * may start, the terms that come before the first start, and the status shown while recording. The
 * tests drive a launched model through its calls, then compare its state with the stored settings,
 * the recorded events and the counts kept by the fixture's fakes.
 */
#include "core/App/MenuBarStatus.hpp"
#include "core/App/SetupModel.hpp"
#include "core/App/tests/AppModelFixture.hpp"
#include "core/Capture/RecordingSession.hpp"
#include "core/Formats/DetailsStore.hpp"

namespace appmodeltest {
namespace {

TEST_F(AppModelTest, SwitchesAreStoredAndCountedOnlyWhenTheyChange) {
  launch();
  acceptTerms();
  // Counts afresh at each call, so the numbers below add up: microphone off and on make 2, and
  // system audio off makes 3, its repeat adding nothing.
  const auto changes = [this] { return std::ranges::count(eventNames(), "setting_changed"); };
  model->setMicrophone(true);
  EXPECT_EQ(changes(), 0) << "the microphone is on already";
  model->setMicrophone(false);
  EXPECT_FALSE(Settings(settingsStore).microphoneOn());
  model->setMicrophone(true);
  EXPECT_TRUE(Settings(settingsStore).microphoneOn());
  EXPECT_EQ(changes(), 2);
  model->setSystemAudio(false);
  model->setSystemAudio(false);
  EXPECT_EQ(changes(), 3);
  EXPECT_FALSE(model->state().systemAudioOn);
}

// Off and on again does not ask a second time. The switch is stored as on although the permission
// is still needed, so the wish and the permission are separate facts.
TEST_F(AppModelTest, TheScreenPermissionIsRequestedOncePerProcess) {
  launch();
  model->setScreen(true);
  model->setScreen(false);
  model->setScreen(true);
  EXPECT_EQ(engine->screenAsked, 1);
  EXPECT_TRUE(Settings(settingsStore).screenOn());
  EXPECT_TRUE(model->screenNeedsPermission());
}

// A refused microphone blocks a start just while its switch is on, and a permission not asked for
// yet does not block. The terms are not accepted in these cases, so they alone do not make the
// answer no.
TEST_F(AppModelTest, WhetherARecordingCanStart) {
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
    // The old model goes before the permission changes, so the new one reads it at launch. The
    // settings outlive the model, which is why each case sets both switches.
    model.reset();
    engine->permission = c.permission;
    launch();
    model->setMicrophone(c.microphone);
    model->setSystemAudio(c.systemAudio);
    EXPECT_EQ(model->canStartRecording(), c.canStart);
    EXPECT_EQ(model->bothSourcesAreOff(), c.bothOff);
    EXPECT_EQ(model->microphoneIsRefused(), c.refused);
  }
}

TEST_F(AppModelTest, AStartWithoutTheTermsAsksForThemNearThePanelUntilTheyAreAccepted) {
  launch();
  std::vector<bool> asked;
  model->showTerms = [&](bool nearPanel) { asked.push_back(nearPanel); };
  EXPECT_FALSE(model->termsAccepted());
  model->startRecording();
  EXPECT_EQ(asked, std::vector<bool>{true});
  EXPECT_EQ(model->session(), nullptr);
  // An open terms window holds back the start that asked for it; accepting lifts this at once,
  // before the window closes.
  model->setTermsWindowOpen(true);
  EXPECT_FALSE(model->canStartRecording()) << "the start waits for the terms window it opened";

  model->acceptTerms();
  EXPECT_TRUE(model->termsAccepted());
  EXPECT_FALSE(model->state().termsAskedByStart);
  EXPECT_TRUE(model->canStartRecording());
  model->setTermsWindowOpen(false);
  EXPECT_FALSE(model->state().termsWindowOpen);
  start();
  EXPECT_NE(model->session(), nullptr);
  // Still the one request from the first try: the start after accepting did not ask again.
  EXPECT_EQ(asked.size(), 1u);
  model->finishRecording();
}

TEST_F(AppModelTest, OpeningThePanelReadsTheFactsAgain) {
  launch();
  // Changed after the launch without telling the model, so the new value can reach its state only
  // by reading it again when the panel opens.
  engine->permission = MicrophonePermission::refused;
  model->panelWillOpen();
  model->panelWillOpen();
  // Openings are counted per call, even with no close between them, and each one kicks the
  // transcription queue.
  EXPECT_EQ(model->state().panelOpenings, 2);
  EXPECT_TRUE(model->state().panelIsOpen);
  EXPECT_EQ(model->state().microphonePermission, MicrophonePermission::refused);
  EXPECT_EQ(transcriptions->kicks, 2);
  model->panelDidClose();
  EXPECT_FALSE(model->state().panelIsOpen);
}

TEST_F(AppModelTest, TheStatusAndTheRunningRecordFollowTheRecording) {
  launch();
  acceptTerms();
  EXPECT_EQ(model->menuBarStatus().icon, StatusIcon::idle);
  EXPECT_EQ(model->runningRecordingID(), std::nullopt);
  start();
  ASSERT_NE(model->session(), nullptr);
  record(1.0);
  EXPECT_EQ(model->menuBarStatus().icon, StatusIcon::recording);
  EXPECT_EQ(model->runningRecordingID(), model->session()->id());
  model->pauseRecording();
  EXPECT_EQ(model->menuBarStatus().icon, StatusIcon::paused);
  model->finishRecording();
  // A paused recording is still the running one; finishing clears the id at once, without waiting
  // for the store.
  EXPECT_EQ(model->runningRecordingID(), std::nullopt);
}

}  // namespace
}  // namespace appmodeltest
