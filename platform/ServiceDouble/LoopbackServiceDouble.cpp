#include "platform/ServiceDouble/LoopbackServiceDouble.hpp"

#include <chrono>

#include "core/Service/HttpsServiceClient.hpp"
#include "core/Service/ServiceEnvironment.hpp"
#include "core/ServiceDouble/FakeService.hpp"
#include "platform/App/TransportTrust.hpp"
#include "platform/Network/CurlServiceTransport.hpp"
#include "platform/ServiceDouble/DoubleFront.hpp"
#include "platform/ServiceDouble/DoubleFrontCodes.hpp"
#include "platform/ServiceDouble/DoubleFrontShared.hpp"

namespace tallowmere::platform {

namespace {

// Declared in the order they are made; they go in the other order, the client first.
struct LoopbackServiceDoubleParts {
  std::shared_ptr<FakeService> service;
  std::unique_ptr<DoubleFront> front;
  std::unique_ptr<HttpsServiceClient> client;
};

// The client of the double a test stood up for several programs, at its front's address.
std::shared_ptr<ServiceClient> clientOfSharedDouble(const std::string& address, const AppInfo& appInfo) {
  CurlServiceTransport::Settings settings;
  settings.certificateAuthorities = TransportTrust::certificateAuthorities();
  return std::make_shared<HttpsServiceClient>(*ServiceEnvironment::configured(address), appInfo.version, appInfo.build,
                                              std::make_shared<CurlServiceTransport>(std::move(settings)));
}

}  // namespace

std::shared_ptr<ServiceClient> loopbackServiceDouble(const AppInfo& appInfo) {
  if (const auto shared = DoubleFrontShared::testAddress()) return clientOfSharedDouble(*shared, appInfo);
  auto parts = std::make_shared<LoopbackServiceDoubleParts>();
  parts->service = std::make_shared<FakeService>([] { return std::chrono::system_clock::now(); });
  DoubleFrontCodes::followTestSetting(*parts->service);
  parts->front = std::make_unique<DoubleFront>(parts->service);
  CurlServiceTransport::Settings settings;
  settings.certificateAuthorities = parts->front->certificateFile();
  auto environment = ServiceEnvironment::configured(parts->front->address());
  parts->client = std::make_unique<HttpsServiceClient>(*environment, appInfo.version, appInfo.build,
                                                       std::make_shared<CurlServiceTransport>(std::move(settings)));
  ServiceClient* client = parts->client.get();
  return std::shared_ptr<ServiceClient>(std::move(parts), client);
}

}  // namespace tallowmere::platform
