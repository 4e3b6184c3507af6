// The remote configuration kept current while the program runs, and the software updates the
// model owns: a newer signed configuration fetched from the service is put in force at once while
// nothing records or transcribes, otherwise when the program next becomes idle; an update install
// that waits for idleness runs then too.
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
#include "core/Service/ServiceClient.hpp"
#include "core/TranscriptionQueue/TranscriptionQueueLink.hpp"

namespace tallowmere {
namespace {

// The service's answer in the configuration model's words; nothing when the call failed.
ConfigurationModel::Fetch configurationFetch(std::shared_ptr<ServiceClient> service) {
  return [service = std::move(service)](const std::optional<std::string>& ifNoneMatch)
             -> std::optional<ConfigurationModel::Answer> {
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

void AppModel::makeConfiguration() {
  const auto& env = environment_;
  if (!env.remoteConfig) return;
  std::weak_ptr<AppModel> weak = weak_from_this();
  ConfigurationModel::Dependencies dependencies{
      .dataFolder = env.dataFolder,
      .log = env.log,
      .holder = env.remoteConfig,
      .clock = clock_,
      .mainQueue = &mainQueue_,
      .bundledRemoteConfig = env.bundledRemoteConfig,
      .publicKey = env.remoteConfigPublicKey,
      .environment = env.remoteConfigEnvironment,
      .fetch = configurationFetch(env.service),
      .setConfigVersion = [context = env.eventContext](const std::string& version) {
        if (context) context->setConfigVersion(version);
      },
      .background = nullptr,
      .after = nullptr,
  };
  // Idle: nothing records and nothing is transcribed. A model that is gone holds nothing up.
  auto isIdle = [weak] {
    auto model = weak.lock();
    return !model || (!model->state_.recording.isRecordingOrPaused() && !model->transcriptions_->isTranscribing());
  };
  auto applied = [weak](const RemoteConfig& config) {
    if (auto model = weak.lock()) model->configurationApplied(config);
  };
  configuration_ = std::make_unique<ConfigurationModel>(std::move(dependencies), std::move(isIdle), std::move(applied));
}

// Runs while the configuration model is being made too (its kept or built-in copy): then the
// queue is not kicked, as nothing has launched yet.
void AppModel::configurationApplied(const RemoteConfig& config) {
  setup_->remoteConfigApplied(config);
  setMinimumBuild({config.minimumBuild(), config.requiredReason()});
  if (configuration_) transcriptions_->kick();
}

// A configuration that waited for the program to be idle goes into force, and an update install
// that waited runs.
void AppModel::becameIdle() {
  if (configuration_) configuration_->appBecameIdle();
  updates_->becameIdle();
}

}  // namespace tallowmere
