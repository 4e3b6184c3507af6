/*
 * Checks the base address once, in `configured`; the other methods build on `baseURL` without
 * checking it again.
 */
#include "core/Service/ServiceEnvironment.hpp"

#include "base/AddressPath.hpp"
#include "base/HttpsAddress.hpp"
#include "core/Configuration/RemoteConfig.hpp"

namespace tallowmere {

std::optional<ServiceEnvironment> ServiceEnvironment::configured(std::optional<std::string_view> address) {
  // The null test comes first because reading `*address` from an empty optional is undefined.
  if (!address || !base::isHttpsAddress(*address)) return std::nullopt;
  return ServiceEnvironment{std::string(*address)};
}

std::string ServiceEnvironment::address(std::string_view path) const { return base::appendingPath(baseURL, path); }

std::string ServiceEnvironment::configEnvironment() const { return RemoteConfig::environment(baseURL); }

}  // namespace tallowmere
