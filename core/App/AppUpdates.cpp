// The remote configuration kept current while the program runs, and the software updates the
// model owns: a newer signed configuration fetched from the service is put in force at once while
// nothing records or transcribes, otherwise when the program next becomes idle; an update install
// that waits for idleness runs then too. And the update that the configuration's minimum build
// may require.
#include "core/App/AppUpdates.hpp"

#include <memory>
#include <optional>
#include <string>
#include <variant>

#include "base/MainQueue.hpp"
#include "core/App/AppModel.hpp"
#include "core/App/SetupModel.hpp"
#include "core/Configuration/ConfigurationModel.hpp"
#include "core/Configuration/RemoteConfig.hpp"
#include "core/Configuration/RemoteConfigHolder.hpp"
#include "core/Environment/EventContextHolder.hpp"
#include "core/Events/ProgramEvents.hpp"
#include "core/Logging/ErrorCode.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Service/ServiceClient.hpp"
#include "core/TranscriptionQueue/TranscriptionQueueLink.hpp"
#include "core/Updates/UpdatesModel.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {
namespace {

// The service's answer in the configuration model's words; nothing when the call failed.
ConfigurationModel::Fetch configurationFetch(std::shared_ptr<ServiceClient> service) {
  return [service = std::move(service)](
             const std::optional<std::string>& ifNoneMatch) -> std::optional<ConfigurationModel::Answer> {
    if (!service) return std::nullopt;
    auto answer = service->configuration(ifNoneMatch);
    if (!answer) return std::nullopt;
    using Answer = ConfigurationModel::Answer;
    if (const auto* envelope = std::get_if<ConfigurationEnvelope>(&*answer))
      return Answer{Answer::Case::envelope, envelope->body};
    if (std::holds_alternative<ConfigurationNotModified>(*answer)) return Answer{Answer::Case::notModified, {}};
    return Answer{Answer::Case::notPublished, {}};
  };
}

}  // namespace

AppUpdates::AppUpdates(AppModel& model, AppPartHost& host, std::shared_ptr<UpdatesLink> given)
    : model_(model), host_(host), link_(std::move(given)) {
  if (!link_) {
    updatesModel_ = std::make_shared<UpdatesModel>(host_.partEnvironment(), host_.mainQueue());
    link_ = updatesModel_;
  }
}

AppUpdates::~AppUpdates() = default;

void AppUpdates::make() {
  makeConfiguration();
  takeConfigurationInForce();
}

void AppUpdates::launched() {
  if (configuration_) configuration_->start();
  link_->appDidLaunch();
  noteRequiredUpdate();
}

void AppUpdates::woke() {
  if (configuration_) configuration_->wake();
}

void AppUpdates::stop() {
  if (configuration_) configuration_->stop();
}

void AppUpdates::makeConfiguration() {
  const auto& env = host_.partEnvironment();
  if (!env.configuration.remoteConfig) return;
  std::weak_ptr<AppModel> weak = model_.weak_from_this();
  ConfigurationModel::Dependencies dependencies{
      .dataFolder = env.dataFolder,
      .log = env.log,
      .holder = env.configuration.remoteConfig,
      .clock = host_.clock(),
      .mainQueue = &host_.mainQueue(),
      .bundledRemoteConfig = env.configuration.bundledRemoteConfig,
      .publicKey = env.configuration.remoteConfigPublicKey,
      .environment = env.configuration.remoteConfigEnvironment,
      .fetch = configurationFetch(env.account.service),
      .setConfigVersion =
          [context = env.eventContext](const std::string& version) {
            if (context) context->setConfigVersion(version);
          },
      .background = nullptr,
      .after = nullptr,
  };
  // Idle: nothing records and nothing is transcribed. A model that is gone holds nothing up.
  auto isIdle = [weak] {
    auto model = weak.lock();
    return !model || (!model->state().recording.isRecordingOrPaused() && !model->transcriptions().isTranscribing());
  };
  auto applied = [weak](const RemoteConfig& config) {
    if (auto model = weak.lock()) model->updates().configurationApplied(config);
  };
  configuration_ = std::make_unique<ConfigurationModel>(std::move(dependencies), std::move(isIdle), std::move(applied));
}

// Runs while the configuration model is being made too (its kept or built-in copy): then the
// queue is not kicked, as nothing has launched yet.
void AppUpdates::configurationApplied(const RemoteConfig& config) {
  model_.setup().remoteConfigApplied(config);
  setMinimumBuild({config.minimumBuild(), config.requiredReason()});
  if (configuration_) model_.transcriptions().kick();
}

// A configuration that waited for the program to be idle goes into force, and an update install
// that waited runs.
void AppUpdates::becameIdle() {
  if (configuration_) configuration_->appBecameIdle();
  link_->becameIdle();
}

base::ChangeNotifier& AppUpdates::changeNotifier() { return model_.changeNotifier(); }

bool AppUpdates::isRecordingOrPaused() const { return model_.isRecordingOrPaused(); }

const AppInfo& AppUpdates::appInfo() const { return host_.partEnvironment().appInfo; }

void AppUpdates::setMinimumBuild(AppModelState::MinimumBuild minimum) {
  host_.set(host_.partState().minimumBuild, std::move(minimum));
}

// Read once more when the model is made, whatever the configuration model announced: the holder's
// copy is the one in force.
void AppUpdates::takeConfigurationInForce() {
  if (!host_.partEnvironment().configuration.remoteConfig) return;
  const RemoteConfig config = host_.partEnvironment().configuration.remoteConfig->applied();
  model_.setup().remoteConfigApplied(config);
  setMinimumBuild({config.minimumBuild(), config.requiredReason()});
}

std::optional<RequiredUpdate> AppUpdates::requiredUpdate() const {
  const auto& minimum = host_.partState().minimumBuild;
  return link_->required(minimum.build, minimum.reason);
}

bool AppUpdates::requiredUpdateBlocks() const {
  const auto required = requiredUpdate();
  return required && required->available;
}

void AppUpdates::noteRequiredUpdate() {
  const auto required = requiredUpdate();
  if (!required) return;
  const auto report = [&] {
    host_.record(events::updateRequired(required->minimumBuild, required->available));
    host_.partState().requiredUpdateRecorded = true;
  };
  if (required->available) {
    if (!host_.partState().requiredUpdateRecorded) report();
    return;
  }
  using marlowgate::LogValue;
  host_.partEnvironment().log->error(
      LogCategories::configuration, ErrorCode::configMinimumBuildUnavailable,
      {{"minimumBuild", LogValue::count(required->minimumBuild)}, {"build", LogValue::count(link_->build())}});
  report();
}

bool AppUpdates::isIdleForUpdate() const {
  const auto& state = host_.partState();
  return !state.recording.isRecordingOrPaused() && !state.startInProgress && !model_.transcriptions().isTranscribing();
}

}  // namespace tallowmere
