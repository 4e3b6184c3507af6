#include "platform/App/LiveEnvironment.hpp"

#include <cstdlib>

#include "core/App/StatusItemDisplay.hpp"
#include "platform/Capture/RingAccess.hpp"
#include "core/Configuration/RemoteConfig.hpp"
#include "platform/App/AutostartLoginItem.hpp"
#include "platform/App/BuildInfo.hpp"
#include "platform/App/DataFolder.hpp"
#include "platform/App/PolkitLoginCheck.hpp"
#include "platform/App/SystemMachine.hpp"
#include "platform/Capture/IdleSleepGuard.hpp"
#include "platform/Capture/LinuxCaptureEngine.hpp"
#include "platform/Library/Exiv2ImageMetadata.hpp"
#include "platform/Secrets/SecretServiceAccountKeyStore.hpp"
#include "platform/Secrets/SecretServiceStore.hpp"
#include "platform/Settings/JSONFileStore.hpp"
#include "platform/Store/PathFolderAccess.hpp"

namespace tallowmere::platform {
namespace {

std::shared_ptr<KeyValueStore> settingsStore(const std::filesystem::path& dataFolder) {
  // Without a configuration folder the settings live beside the data.
  auto file = JSONFileStore::defaultFile().value_or(dataFolder / "settings.json");
  return std::make_shared<JSONFileStore>(file);
}

}  // namespace

std::shared_ptr<SecretStore> LiveEnvironment::secretStore() { return std::make_shared<SecretServiceStore>(); }

std::optional<AppEnvironment> LiveEnvironment::make(const Inputs& inputs) {
  const auto dataFolder = userDataFolder();
  if (!dataFolder) return std::nullopt;
  auto env = AppEnvironment::make(*dataFolder, settingsStore(*dataFolder), inputs.secrets, inputs.identifiers,
                                  std::make_shared<SystemMachine>(), runningBuild(), false);

  std::weak_ptr<StatusItemDisplay> display = inputs.display;
  env.capture = std::make_shared<LinuxCaptureEngine>(RingAccess::chunkRing(), [display] {
    auto held = display.lock();
    return held ? held->held() : std::nullopt;
  });
  env.outputDeviceKind = [] { return LinuxCaptureEngine().outputDeviceKind(); };
  env.sleepGuard = std::make_shared<IdleSleepGuard>();
  env.imageMetadata = std::make_shared<Exiv2ImageMetadata>();
  env.folders = std::make_shared<PathFolderAccess>();
  env.recordingWritesOnItsOwn = true;
  env.watchesRecordingFolders = true;
  env.bundledRemoteConfig = RemoteConfig::bundled(inputs.executable.parent_path());
  env.remoteConfigPublicKey = RemoteConfig::buildPublicKey();
  env.remoteConfigEnvironment = RemoteConfig::environment(std::nullopt);
  env.loginCheck = std::make_shared<PolkitLoginCheck>([words = inputs.words](LoginReason reason) {
    return words(reason == LoginReason::makeNewRecoveryKey ? "account.login.make" : "account.login.show");
  });
  env.accountKeys = std::make_shared<SecretServiceAccountKeyStore>();
  // Only an installed program registers itself to start at log-in; a build folder keeps the
  // environment's in-memory item.
  const char* home = std::getenv("HOME");
  const auto autostart = AutostartLoginItem::userAutostartFolder();
  if (home && autostart && AutostartLoginItem::isInstalled(inputs.executable, home))
    env.loginItem = std::make_shared<AutostartLoginItem>(*autostart, inputs.executable);
  return env;
}

}  // namespace tallowmere::platform
