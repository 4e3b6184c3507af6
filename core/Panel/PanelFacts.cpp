/*
 * Works out what the panel says about the app at this moment: the used allowance, warnings, one
 * banner, and the detail texts of the screen and camera lanes. These functions read the model
 * afresh at each call and keep nothing themselves, so a caller asks again after a change. Whether
 * a recording is running or paused decides much of the result, since several messages are held
 * back until it ends. The switch for opening at login is the one function here that changes
 * something.
 */
#include "core/Panel/PanelFacts.hpp"
#include "core/App/AppRecording.hpp"
#include "core/App/SetupCapture.hpp"
#include "core/Events/ProgramEvents.hpp"

#include "core/App/AppModel.hpp"
#include "core/App/SetupModel.hpp"
#include "core/Capture/RecordingSession.hpp"
#include "core/Capture/ScreenQualitySet.hpp"
#include "core/Consent/ConsentModel.hpp"
#include "core/Environment/LoginItem.hpp"
#include "core/Formatting/DisplayFormats.hpp"
#include "core/Localization/Keys.hpp"
#include "core/Localization/Sentences/AccountAndNotificationSentences.hpp"
#include "core/Localization/Strings.hpp"

namespace tallowmere::PanelFacts {
namespace {

using Source = AppModelState::Source;
using Cause = RecordingDetails::OffStretch::Cause;

// The flag is false for plain sizes; the details for a stopped lane or a camera in use set it to
// true.
Detail perHour(const L10n::Strings& strings, std::int64_t bytes) {
  return {strings.fill(L10n::screenPerHourFormat,
                       {L10n::Argument::text("size", DisplayFormats::bytes(bytes, strings.locale()))}),
          false};
}

Detail soFar(const L10n::Strings& strings, std::int64_t bytes) {
  return {strings.fill(L10n::screenSoFarFormat,
                       {L10n::Argument::text("size", DisplayFormats::bytes(bytes, strings.locale()))}),
          false};
}

// What the maker's service allows a month while it has not said its allowance.
constexpr std::int64_t assumedAllowanceSeconds = 72'000;

}  // namespace

// Says nothing during a recording, nor unless the allowance is held and the day it is used until
// is known; that second check is what allows the dereference below.
std::optional<std::string> allowanceUsed(AppModel& model, const L10n::Strings& strings) {
  const auto& setup = model.setup();
  if (model.isRecordingOrPaused() || !setup.allowanceHeld() || !setup.allowanceUsedUntil()) return std::nullopt;
  // Without a stated allowance the sentence names 72,000 seconds, which is 20 hours.
  const auto cap = setup.allowance() ? setup.allowance()->capSeconds : assumedAllowanceSeconds;
  return strings.fill(L10n::panelAllowanceUsedFormat,
                      {L10n::Argument::text("amount", L10n::allowanceAmount(strings, cap)),
                       L10n::Argument::text("day", L10n::allowanceDay(strings, *setup.allowanceUsedUntil()))});
}

// Several sentences can apply at once, and they come in the order of the checks. Sleep and stopped
// sources are reported during a recording too, the reasons for its end only afterwards.
std::vector<std::string> warnings(AppModel& model, const L10n::Strings& strings) {
  const auto& state = model.state();
  std::vector<std::string> sentences;
  if (state.sleptSeconds > 0)
    sentences.push_back(strings.fill(
        L10n::resumedAfterSleepFormat,
        {L10n::Argument::text("length", DisplayFormats::shortLength(state.sleptSeconds, strings.locale()))}));
  if (state.stoppedSources.contains(Source::microphone)) sentences.push_back(strings.words(L10n::microphoneStopped));
  if (state.stoppedSources.contains(Source::system)) sentences.push_back(strings.words(L10n::systemAudioStopped));
  if (!model.isRecordingOrPaused()) {
    if (model.recording().stopReason() == RecordingSession::StopReason::writeFailed)
      sentences.push_back(strings.words(L10n::stoppedWriteFailed));
    else if (model.recording().stopReason() == RecordingSession::StopReason::diskFull)
      sentences.push_back(strings.words(L10n::stoppedDiskFull));
    // Independent of the stop reason above, so both sentences can appear. The value is in hours
    // and the formatter is given seconds: 3 becomes 10,800.
    if (state.stoppedAtMaximumHours)
      sentences.push_back(strings.fill(
          L10n::stoppedAtMaximumFormat,
          {L10n::Argument::text("length", DisplayFormats::maximumLength(double(*state.stoppedAtMaximumHours) * 3600,
                                                                        strings.locale()))}));
  }
  return sentences;
}

// At most one banner is shown, so the order of the checks is their priority. Screen, camera and
// folder problems also show during a recording; the terms, the microphone and the transcription
// setup wait until none is running or paused.
std::optional<Banner> banner(AppModel& model) {
  using A = Banner::Action;
  const auto& state = model.state();
  auto& self = model;
  const bool running = model.isRecordingOrPaused();
  // termsAskedByStart changes only the text; the button and its action are the same either way.
  if (!running && !self.consent().termsAccepted())
    return Banner{state.termsAskedByStart ? L10n::panelTermsPressed : L10n::panelTermsRest, L10n::panelTermsShow,
                  A::showTerms, std::nullopt};
  if (!running && model.recording().microphoneIsRefused())
    return Banner{L10n::microphoneRefused, L10n::openSystemSettings, A::openSystemSettings,
                  SystemSettingsLink::microphone};
  if (model.recording().screenNeedsPermission())
    return Banner{L10n::screenRefused, L10n::openSystemSettings, A::openSystemSettings,
                  SystemSettingsLink::systemAudioRecording};
  // A camera refusal is left out when no camera is listed.
  if (model.recording().cameraNeedsPermission() && !self.setup().capture().cameras().empty())
    return Banner{L10n::cameraRefused, L10n::openSystemSettings, A::openSystemSettings, SystemSettingsLink::camera};
  if (state.recordingsFolderIsUnreachable)
    return Banner{L10n::recordingsFolderUnreachable, L10n::openSettings, A::openSettings, std::nullopt};
  // Everything below concerns transcription setup, which does not interrupt a recording.
  if (running) return std::nullopt;
  using R = TranscriptionReadiness::Requirement;
  const auto missing = self.setup().readiness().missingRequirement();
  if (!missing) return std::nullopt;
  const auto setupBanner = [](L10n::Key text) {
    return Banner{text, L10n::openSettings, A::openTranscriptionSettings, std::nullopt};
  };
  switch (*missing) {
    case R::openAIKey:
      return setupBanner(L10n::setupOpenAIKey);
    case R::speechModels:
      return setupBanner(L10n::setupSpeechModels);
    case R::serviceNotOffered:
      return setupBanner(L10n::setupServiceNotOffered);
    case R::openAITakenBack:
      return setupBanner(L10n::setupOpenAITakenBack);
    case R::openAINotChosen:
      return setupBanner(L10n::setupOpenAINotChosen);
    // This requirement can be missing too, but it raises no banner.
    case R::engineSwitchedOff:
      return std::nullopt;
  }
  return std::nullopt;
}

// What a video lane says when it stopped, in that lane's words for each cause.
struct StoppedWords {
  // Both callers fill these by position, and all three have the same type, so the compiler would
  // not notice a changed order.
  L10n::Key revoked, diskFull, failed;
};

Detail stoppedDetail(Cause cause, const L10n::Strings& strings, const StoppedWords& words) {
  switch (cause) {
    case Cause::permissionRevoked:
      return Detail{strings.words(words.revoked), true};
    case Cause::diskFull:
      return Detail{strings.words(words.diskFull), true};
    // Every cause other than the two above reads as a failure.
    default:
      return Detail{strings.words(words.failed), true};
  }
}

// The stopped lane is checked before screenOn, so its reason stays visible even when the screen is
// switched off.
std::optional<Detail> screenDetail(AppModel& model, const L10n::Strings& strings) {
  const auto& screen = model.recording().screen();
  if (screen && screen->stopped)
    return stoppedDetail(*screen->stopped, strings, {L10n::screenRevoked, L10n::screenDiskFull, L10n::screenFailed});
  if (!model.state().screenOn) return std::nullopt;
  auto& setup = model.setup();
  // Until the lane is there and past its wait for permission there is no size to report, so the
  // hourly estimate for the chosen quality stands in.
  if (!model.isRecordingOrPaused() || !screen || screen->waitingForPermission)
    return perHour(strings, ScreenQualitySet::of(setup.capture().screenQuality()).bytesPerHour);
  return soFar(strings, screen->bytes);
}

std::optional<Detail> cameraDetail(AppModel& model, const L10n::Strings& strings) {
  const auto& camera = model.recording().camera();
  if (camera && camera->stopped)
    return stoppedDetail(*camera->stopped, strings, {L10n::cameraRevoked, L10n::cameraDiskFull, L10n::cameraFailed});
  auto& setup = model.setup();
  const auto chosen = setup.capture().chosenCamera();
  // Checked before cameraOn, so the lack of a chosen camera is shown even while the camera is off;
  // the uses of chosen below rely on it too.
  if (!chosen) return Detail{strings.words(L10n::cameraNone), false};
  if (!model.state().cameraOn) return std::nullopt;
  // Comes before the sizes, so a camera in use hides both the estimate and the bytes written.
  if (model.recording().cameraInUse())
    return Detail{strings.fill(L10n::cameraInUseFormat, {L10n::Argument::text("camera", chosen->name)}), true};
  if (!model.isRecordingOrPaused() || !camera || camera->waitingForPermission)
    return perHour(strings, ScreenQualitySet::of(setup.capture().screenQuality()).cameraBytesPerHour);
  return soFar(strings, camera->bytes);
}

// Offers 15 minutes, an hour and the maximum, leaving the maximum out when it repeats one of them:
// 1 hour gives 900 and 3600 only, 4 hours adds 14,400.
std::vector<double> extensionLengths(std::int64_t maximumHours) {
  std::vector<double> lengths{900, 3600};
  const double more = double(maximumHours) * 3600;
  if (more != 900 && more != 3600) lengths.push_back(more);
  return lengths;
}

void switchOpenAtLogin(AppModel& model) {
  const bool wanted = !model.state().opensAtLogin;
  const auto& environment = model.environment();
  const bool succeeded = environment.loginItem && environment.loginItem->setOn(wanted);
  // The event is recorded only when the change reported success and reading the item back gives
  // the wanted value.
  if (succeeded && environment.loginItem->isOn() == wanted) environment.record(events::loginItemChanged(wanted));
  // Runs after a failed change as well, so the login item is read again instead of the wanted
  // value being assumed.
  model.lifecycle().readLoginItem();
}

}  // namespace tallowmere::PanelFacts
