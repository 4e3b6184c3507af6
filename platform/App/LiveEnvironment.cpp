#include "platform/App/LiveEnvironment.hpp"
#include "platform/App/ResourceFolder.hpp"

#include "core/App/StatusItemDisplay.hpp"
#include "core/Configuration/RemoteConfig.hpp"
#include "core/Logging/ErrorCode.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Playback/EnginePlayback.hpp"
#include "core/Secrets/SecretStore.hpp"
#include "core/Service/ServiceEnvironment.hpp"
#include "core/Settings/AccountSettings.hpp"
#include "core/Transcription/OpenAIKeyCheck.hpp"
#include "core/Transcription/OpenAIModels.hpp"
#include "core/TranscriptionQueue/TranscriberFactory.hpp"
#include "packages/logging/Log.hpp"
#include "platform/App/AutostartLoginItem.hpp"
#include "platform/App/BuildInfo.hpp"
#include "platform/App/DataFolder.hpp"
#include "platform/App/DebugInstance.hpp"
#include "platform/App/DebugSyncPace.hpp"
#include "platform/App/PolkitLoginCheck.hpp"
#include "platform/App/SystemMachine.hpp"
#include "platform/App/TransportTrust.hpp"
#include "platform/Capture/IdleSleepGuard.hpp"
#include "platform/Capture/LinuxCaptureEngine.hpp"
#include "platform/Capture/RingAccess.hpp"
#include "platform/Library/Exiv2ImageMetadata.hpp"
#include "platform/Meeting/TesseractTextRecognizer.hpp"
#include "platform/Network/CurlCertificateCheck.hpp"
#include "platform/Network/ServiceAddress.hpp"
#include "platform/Network/ServiceChoice.hpp"
#include "platform/Playback/PulseAudioSink.hpp"
#include "platform/Secrets/SecretServiceAccountKeyStore.hpp"
#include "platform/Secrets/SecretServiceStore.hpp"
#include "platform/Settings/JSONFileStore.hpp"
#include "platform/Store/PathFolderAccess.hpp"
#include "platform/Transcription/CurlKeyCheckTransport.hpp"
#include "platform/Transcription/CurlTranscriptionTransport.hpp"

namespace tallowmere::platform {
namespace {

std::shared_ptr<KeyValueStore> settingsStore(const std::filesystem::path& dataFolder) {
  // Without a configuration folder the settings live beside the data.
  auto file = JSONFileStore::defaultFile().value_or(dataFolder / "settings.json");
  return std::make_shared<JSONFileStore>(file);
}

// The secret store the environment is made with: the identifiers, already read away from the main
// thread, are answered from memory, so making the environment never waits on the keyring.
class KnownIdentifiersStore final : public SecretStore {
 public:
  KnownIdentifiersStore(std::shared_ptr<SecretStore> keyring, const Identifiers& known)
      : keyring_(std::move(keyring)), known_(known) {}

  SecretResult<std::optional<base::Bytes>> read(SecretAccount account) override {
    if (const auto id = identifier(account)) return std::optional(base::bytesOf(id->text()));
    return keyring_->read(account);
  }
  SecretResult<void> write(base::ByteView bytes, SecretAccount account) override {
    if (identifier(account)) return {};  // read already; never written again from here
    return keyring_->write(bytes, account);
  }
  SecretResult<void> remove(SecretAccount account) override { return keyring_->remove(account); }

 private:
  std::optional<base::UUID> identifier(SecretAccount account) const {
    switch (account) {
      case SecretAccount::userID:
        return known_.userID;
      case SecretAccount::installID:
        return known_.installID;
      case SecretAccount::deviceID:
        return known_.deviceID;
      default:
        return std::nullopt;
    }
  }

  std::shared_ptr<SecretStore> keyring_;
  Identifiers known_;
};

}  // namespace

std::shared_ptr<SecretStore> LiveEnvironment::secretStore() {
  return std::make_shared<SecretServiceStore>(DebugInstance::named(AppEnvironment::secretService, '.'));
}

std::string LiveEnvironment::configurationEnvironment(std::optional<std::string_view> serviceAddress) {
  // The address as the service client reads it: one it would refuse is no service at all.
  const auto service = ServiceEnvironment::configured(serviceAddress);
  return service ? service->configEnvironment() : RemoteConfig::environment(std::nullopt);
}

std::optional<AppEnvironment> LiveEnvironment::make(const Inputs& inputs) {
  const auto dataFolder = userDataFolder();
  if (!dataFolder) return std::nullopt;
  auto env = AppEnvironment::make(*dataFolder, settingsStore(*dataFolder),
                                  std::make_shared<KnownIdentifiersStore>(inputs.secrets, inputs.identifiers),
                                  std::make_shared<SystemMachine>(), runningBuild(), false);
  // From here on the keyring itself, and the identifiers as they were read, kept or not.
  env.secrets = inputs.secrets;
  env.identifiers = inputs.identifiers;
  if (!inputs.identifiers.werePersisted) env.log->error(LogCategories::storage, ErrorCode::storageSecretsUnavailable);

  std::weak_ptr<StatusItemDisplay> display = inputs.display;
  env.recording.capture = std::make_shared<LinuxCaptureEngine>(RingAccess::chunkRing(), [display] {
    auto held = display.lock();
    return held ? held->held() : std::nullopt;
  });
  env.media.outputDeviceKind = [] { return LinuxCaptureEngine().outputDeviceKind(); };
  env.recording.sleepGuard = std::make_shared<IdleSleepGuard>();
  env.media.imageMetadata = std::make_shared<Exiv2ImageMetadata>();
  env.files.folders = std::make_shared<PathFolderAccess>();
  env.recording.recordingWritesOnItsOwn = true;
  env.files.watchesRecordingFolders = true;
  const auto resources = resourceFolder(inputs.executable);
  env.configuration.bundledRemoteConfig = RemoteConfig::bundled(resources);
  env.configuration.remoteConfigPublicKey = RemoteConfig::buildPublicKey();
  env.loginCheck = std::make_shared<PolkitLoginCheck>([words = inputs.words](LoginReason reason) {
    return words(reason == LoginReason::makeNewRecoveryKey ? "account.login.make" : "account.login.show");
  });
  env.account.accountKeys =
      std::make_shared<SecretServiceAccountKeyStore>(DebugInstance::named(SecretServiceAccountKeyStore::service, '.'));
  // The person's own service when they chose one (in every build), else the build's own.
  const auto own = env.settings.account().ownService();
  auto chosen = serviceOfThisBuild(env.appInfo, own, inputs.doubleCodeShown);
  env.account.service = std::move(chosen.client);
  env.account.serviceInUse = chosen.inUse;
  env.account.hasBuiltInService = buildHasItsOwnService();
  env.account.certificateCheck = std::make_shared<CurlCertificateCheck>();
  env.configuration.remoteConfigEnvironment =
      configurationEnvironment(own ? std::optional<std::string_view>(own->address) : builtServiceAddress());
  env.account.syncPollSeconds = DebugSyncPace::pollSeconds();
  // The autostart entry starts the program that runs now, and only an installed one writes it.
  if (const auto autostart = AutostartLoginItem::userAutostartFolder())
    env.loginItem = std::make_shared<AutostartLoginItem>(*autostart, inputs.executable);
  env.media.textRecognizer = std::make_shared<TesseractTextRecognizer>();

  // Transcription through the outside service with the person's own key, by the models document
  // among the program's documents; its key is checked at the same address.
  const auto models = OpenAIModels::shipped(resources);
  env.transcription.openAIModels->replace(models);
  env.transcription.openAIModelsFolder = resources;
  if (!models.loaded) env.log->error(LogCategories::engine, ErrorCode::formatUnreadable);
  const auto trusted = TransportTrust::certificateAuthorities();
  CurlSettings transfers;
  transfers.certificateAuthorities = trusted;
  auto checks = CurlKeyCheckTransport::defaultSettings();
  checks.certificateAuthorities = trusted;
  env.transcription.transcriptionTransport = std::make_shared<CurlTranscriptionTransport>(transfers);
  env.transcription.keyCheck =
      std::make_shared<OpenAIKeyCheck>(std::make_shared<CurlKeyCheckTransport>(checks), env.transcription.openAIModels);
  env.transcription.makeTranscriber = TranscriberFactory::make;
  // Playback of several tracks through the sound server.
  env.media.trackPlayback = std::make_shared<EnginePlayback>(std::make_shared<PulseAudioSink>());
  return env;
}

}  // namespace tallowmere::platform
