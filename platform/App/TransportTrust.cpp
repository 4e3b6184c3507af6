#include "platform/App/TransportTrust.hpp"

#include <cstdlib>

namespace tallowmere::platform::TransportTrust {

std::optional<std::filesystem::path> certificateAuthorities() {
#ifdef TALLOWMERE_TEST_BUILD
  const char* file = std::getenv("TALLOWMERE_TEST_TRUSTED_CERTIFICATES");
  // Only a whole path names a file: anything else leaves the system's certificates in force.
  if (!file || *file != '/') return std::nullopt;
  return std::filesystem::path(file);
#else
  return std::nullopt;
#endif
}

}  // namespace tallowmere::platform::TransportTrust
