/*
 * Checks the application model's state as plain values, with no model or main queue behind it. The
 * starting state combines stored settings with a permission given by the caller, and later changes
 * go through functions that return whether anything changed. The tables cover stored and absent
 * settings, changes that leave a value equal, and the terms window's effect on a start's pending
 * ask. The store state's texts are checked in both directions.
 */
#include <gtest/gtest.h>

#include <memory>

#include "core/App/AppModelState.hpp"
#include "core/Settings/MemoryStore.hpp"
#include "core/Settings/RecordingSettings.hpp"
#include "core/Settings/Settings.hpp"

namespace {

using namespace tallowmere;

struct SourceSwitchCase {
  const char* name;
  std::optional<bool> microphone, systemAudio, screen, camera;  // absent: key not stored
  bool expectMicrophone, expectSystemAudio, expectScreen, expectCamera;
};

TEST(AppModelState, SourceSwitchesStartFromTheSettings) {
  const SourceSwitchCase cases[] = {
      {"nothing stored: audio on, screen and camera off", {}, {}, {}, {}, true, true, false, false},
      {"all stored off", false, false, false, false, false, false, false, false},
      {"all stored on", true, true, true, true, true, true, true, true},
      {"only the camera stored", {}, {}, {}, true, true, true, false, true},
  };
  for (const auto& c : cases) {
    // Each case gets its own empty store, and only the values present are written. With only the
    // camera stored, the microphone and system audio still start on and the screen off.
    Settings settings(std::make_shared<MemoryStore>());
    if (c.microphone) settings.recording().setMicrophoneOn(*c.microphone);
    if (c.systemAudio) settings.recording().setSystemAudioOn(*c.systemAudio);
    if (c.screen) settings.recording().setScreenOn(*c.screen);
    if (c.camera) settings.recording().setCameraOn(*c.camera);
    auto state = AppModelState::initial(settings, MicrophonePermission::refused);
    EXPECT_EQ(state.microphoneOn, c.expectMicrophone) << c.name;
    EXPECT_EQ(state.systemAudioOn, c.expectSystemAudio) << c.name;
    EXPECT_EQ(state.screenOn, c.expectScreen) << c.name;
    EXPECT_EQ(state.cameraOn, c.expectCamera) << c.name;
    EXPECT_EQ(state.microphonePermission, MicrophonePermission::refused) << c.name;
    EXPECT_FALSE(state.isRecordingOrPaused()) << c.name;
  }
}

TEST(AppModelState, AssignReportsOnlyRealChanges) {
  AppModelState state;
  // Negative zero equals the initial zero, so comparing by value reports no change.
  EXPECT_FALSE(assign(state.sleptSeconds, -0.0));  // numerically equal
  EXPECT_TRUE(assign(state.sleptSeconds, 2.5));
  EXPECT_FALSE(assign(state.sleptSeconds, 2.5));
  EXPECT_FALSE(assign(state.recording, RecordingActivity::none()));
  EXPECT_TRUE(assign(state.recording, RecordingActivity::paused(0)));
  EXPECT_TRUE(state.isRecordingOrPaused());
  EXPECT_TRUE(assign(state.levels, std::map<AppModelState::Source, double>{{AppModelState::Source::microphone, 0.4}}));
  EXPECT_FALSE(assign(state.levels, std::map<AppModelState::Source, double>{{AppModelState::Source::microphone, 0.4}}));
  // An optional holding 0 is not an empty one, so setting it and clearing it both count as
  // changes.
  EXPECT_TRUE(assign(state.microphoneFellBackAt, std::optional<double>(0)));
  EXPECT_TRUE(assign(state.microphoneFellBackAt, std::optional<double>()));
}

// The first two flags are the state before the call, and the third is the argument passed to it.
struct TermsCase {
  const char* name;
  bool windowWas, askedWas, open;
  bool askedAfter, changed;
};

TEST(AppModelState, ClosedTermsWindowForgetsThatTheStartAsked) {
  const TermsCase cases[] = {
      {"closing clears the ask", true, true, false, false, true},
      {"staying closed still clears it", false, true, false, false, true},
      {"opening keeps it", false, true, true, true, true},
      {"already clear and closed: no change", false, false, false, false, false},
  };
  for (const auto& c : cases) {
    AppModelState state;
    state.termsWindowOpen = c.windowWas;
    state.termsAskedByStart = c.askedWas;
    // The result covers both fields. In "staying closed still clears it" the window goes from
    // false to false, yet the call returns true because the ask was cleared.
    EXPECT_EQ(state.setTermsWindowOpen(c.open), c.changed) << c.name;
    EXPECT_EQ(state.termsAskedByStart, c.askedAfter) << c.name;
    EXPECT_EQ(state.termsWindowOpen, c.open) << c.name;
  }
}

TEST(AppModelStoreState, TextsForTheDiagnosticsFile) {
  const std::pair<AppModelStoreState, std::string_view> cases[] = {
      {AppModelStoreState::ok, "ok"},
      {AppModelStoreState::rebuilt, "rebuilt"},
      {AppModelStoreState::unreadable, "unreadable"},
      {AppModelStoreState::newerVersion, "newer_version"},
  };
  for (const auto& [state, text] : cases) {
    EXPECT_EQ(base::toText(state), text);
    EXPECT_EQ(base::fromText<AppModelStoreState>(text), state);
  }
  // Only the written form "newer_version" is read back; the enumerator's own spelling gives no
  // value.
  EXPECT_EQ(base::fromText<AppModelStoreState>("newerVersion"), std::nullopt);
}

}  // namespace
