#pragma once

#include <memory>
#include <optional>
#include <string>

#include "base/Bytes.hpp"

namespace tallowmere {

class RemoteConfigHolder;

// Where the remote configuration comes from: the copy built in, the key its signature is checked
// with, the service environment it is fetched from, and the one in force.
struct ConfigurationEnvironment {
  std::optional<base::Bytes> bundledRemoteConfig;
  std::optional<base::Bytes> remoteConfigPublicKey;
  std::string remoteConfigEnvironment = "staging";
  // Fixed: set by `make` only. The remote configuration in force (the built-in one until the
  // configuration model applies another) and the one waiting for the application to be idle.
  std::shared_ptr<RemoteConfigHolder> remoteConfig;
};

}  // namespace tallowmere
