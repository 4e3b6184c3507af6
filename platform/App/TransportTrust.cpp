#include "platform/App/TransportTrust.hpp"

#include <cstdlib>

namespace tallowmere::platform::TransportTrust {

bool readsTestSetting() {
#ifdef TALLOWMERE_TEST_BUILD
  return true;
#else
  return false;
#endif
}

std::optional<std::filesystem::path> certificateAuthorities() {
  if (!readsTestSetting()) return std::nullopt;
  const char* file = std::getenv("TALLOWMERE_TEST_TRUSTED_CERTIFICATES");
  // Only a whole path names a file: anything else leaves the system's certificates in force.
  if (!file || *file != '/') return std::nullopt;
  return std::filesystem::path(file);
}

}  // namespace tallowmere::platform::TransportTrust
