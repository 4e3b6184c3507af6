// The terms the person accepted, the switch for usage reporting, and the update that the remote
// configuration's minimum build may require.
#include "core/App/AppModel.hpp"
#include "core/App/SetupModel.hpp"
#include "core/Configuration/RemoteConfigHolder.hpp"
#include "core/Consent/ConsentModel.hpp"
#include "core/Events/TallowmereEvent.hpp"
#include "core/Logging/ErrorCode.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/TranscriptionQueue/TranscriptionQueueLink.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

bool AppModel::termsAccepted() const { return consent_->termsAccepted(); }

void AppModel::acceptTerms() {
  (void)consent_->acceptTerms();
  set(state_.termsAskedByStart, false);
}

void AppModel::setTermsWindowOpen(bool open) {
  if (state_.setTermsWindowOpen(open)) changed();
}

// Signed in, the account's answer would be asked of the service first; there are no accounts
// yet, so the switch turns this computer's usage reporting at once.

void AppModel::setMinimumBuild(AppModelState::MinimumBuild minimum) { set(state_.minimumBuild, std::move(minimum)); }

// Read once more when the model is made, whatever the configuration model announced: the holder's
// copy is the one in force.
void AppModel::takeConfigurationInForce() {
  if (!environment_.remoteConfig) return;
  const RemoteConfig config = environment_.remoteConfig->applied();
  setup_->remoteConfigApplied(config);
  setMinimumBuild({config.minimumBuild(), config.requiredReason()});
}

std::optional<RequiredUpdate> AppModel::requiredUpdate() const {
  return updates_->required(state_.minimumBuild.build, state_.minimumBuild.reason);
}

bool AppModel::requiredUpdateBlocks() const {
  const auto required = requiredUpdate();
  return required && required->available;
}

void AppModel::noteRequiredUpdate() {
  const auto required = requiredUpdate();
  if (!required) return;
  const auto report = [&] {
    record(TallowmereEvent::updateRequired(required->minimumBuild, required->available));
    state_.requiredUpdateRecorded = true;
  };
  if (required->available) {
    if (!state_.requiredUpdateRecorded) report();
    return;
  }
  using marlowgate::LogValue;
  environment_.log->error(
      LogCategories::configuration, ErrorCode::configMinimumBuildUnavailable,
      {{"minimumBuild", LogValue::count(required->minimumBuild)}, {"build", LogValue::count(updates_->build())}});
  report();
}

bool AppModel::isIdleForUpdate() const {
  return !state_.recording.isRecordingOrPaused() && !state_.startInProgress && !transcriptions_->isTranscribing();
}

}  // namespace tallowmere
