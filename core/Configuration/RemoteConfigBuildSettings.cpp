// Values this build was configured with (CMake cache settings); kept in one file so that changing
// them recompiles nothing else.
#include "core/Configuration/RemoteConfig.hpp"

#ifndef TALLOWMERE_CONFIG_PUBLIC_KEY
#define TALLOWMERE_CONFIG_PUBLIC_KEY ""
#endif
#ifndef TALLOWMERE_STAGING_HOST_PREFIX
#define TALLOWMERE_STAGING_HOST_PREFIX "staging."
#endif

namespace tallowmere {

std::optional<base::Bytes> RemoteConfig::buildPublicKey() {
  std::string_view text = TALLOWMERE_CONFIG_PUBLIC_KEY;
  if (text.empty()) return std::nullopt;
  return publicKey(std::string(text));
}

std::string_view RemoteConfig::buildStagingHostPrefix() { return TALLOWMERE_STAGING_HOST_PREFIX; }

}  // namespace tallowmere
