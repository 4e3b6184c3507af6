#include "platform/ServiceDouble/DoubleFrontShared.hpp"

#include <cstdlib>
#include <string_view>

#include "core/Service/ServiceEnvironment.hpp"

namespace tallowmere::platform::DoubleFrontShared {

std::optional<Reach> reachOf(const char* address, const char* certificate) {
  if (!address || !ServiceEnvironment::configured(std::string_view(address))) return std::nullopt;
  Reach reach{address, std::nullopt};
  // Only a whole path names a file: anything else leaves the usual certificates in force.
  if (certificate && *certificate == '/') reach.certificate = std::filesystem::path(certificate);
  return reach;
}

std::optional<Reach> configured() {
#ifdef TALLOWMERE_DEBUG_SWITCHES
  return reachOf(std::getenv("TALLOWMERE_DOUBLE_ADDRESS"), std::getenv("TALLOWMERE_DOUBLE_CERTIFICATE"));
#else
  return std::nullopt;
#endif
}

}  // namespace tallowmere::platform::DoubleFrontShared
