#include "platform/ServiceDouble/DoubleFrontShared.hpp"

#include <cstdlib>

#include "core/Service/ServiceEnvironment.hpp"
#include "platform/App/TransportTrust.hpp"

namespace tallowmere::platform::DoubleFrontShared {

std::optional<std::string> testAddress() {
  // The same switch as the tests' trusted certificates: compiled in by a test build only.
  if (!TransportTrust::readsTestSetting()) return std::nullopt;
  const char* address = std::getenv("TALLOWMERE_TEST_DOUBLE_ADDRESS");
  if (!address || !ServiceEnvironment::configured(std::string_view(address))) return std::nullopt;
  return std::string(address);
}

}  // namespace tallowmere::platform::DoubleFrontShared
