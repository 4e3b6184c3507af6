#include "core/Service/ServiceEnvironment.hpp"

#include "core/Configuration/RemoteConfig.hpp"
#include "core/Service/HttpsAddress.hpp"

namespace tallowmere {

std::optional<ServiceEnvironment> ServiceEnvironment::configured(std::optional<std::string_view> address) {
  if (!address || !isHttpsAddress(*address)) return std::nullopt;
  return ServiceEnvironment{std::string(*address)};
}

std::string ServiceEnvironment::address(std::string_view path) const {
  std::string joined = baseURL;
  if (!joined.ends_with('/')) joined += '/';
  joined += path;
  return joined;
}

std::string ServiceEnvironment::configEnvironment() const { return RemoteConfig::environment(baseURL); }

}  // namespace tallowmere
