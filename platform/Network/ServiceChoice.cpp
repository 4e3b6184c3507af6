#include "platform/Network/ServiceChoice.hpp"

#include "core/Service/HttpsServiceClient.hpp"
#include "core/Service/ServiceEnvironment.hpp"
#include "platform/Network/QtNetworkPath.hpp"
#include "platform/Network/ServiceAddress.hpp"

#ifdef TALLOWMERE_SERVICE_DOUBLE
#include "platform/ServiceDouble/LoopbackServiceDouble.hpp"
#endif

namespace tallowmere::platform {

std::shared_ptr<ServiceClient> chooseServiceClient(std::optional<std::string_view> address, const AppInfo& appInfo,
                                                   CurlServiceTransport::Settings settings) {
  auto environment = ServiceEnvironment::configured(address);
  if (!environment) return std::make_shared<NoService>();
  return std::make_shared<HttpsServiceClient>(std::move(*environment), appInfo.version, appInfo.build,
                                              std::make_shared<CurlServiceTransport>(std::move(settings)));
}

std::shared_ptr<ServiceClient> serviceClientOfThisBuild(const AppInfo& appInfo) {
  const auto address = builtServiceAddress();
#ifdef TALLOWMERE_SERVICE_DOUBLE
  // A test or debug build without an address talks to the double through the real client.
  if (!ServiceEnvironment::configured(address)) return loopbackServiceDouble(appInfo);
#endif
  // A build without an address watches no network for a client it will never make.
  if (!address) return std::make_shared<NoService>();
  CurlServiceTransport::Settings settings;
  settings.networkPath = std::make_shared<QtNetworkPath>();
  return chooseServiceClient(address, appInfo, std::move(settings));
}

}  // namespace tallowmere::platform
