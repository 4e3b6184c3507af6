/*
 * Gives the caller one service client and hides what stands behind it: either a double already
 * running elsewhere, or a service and front made here. In the second case the returned pointer
 * owns the whole set, so the caller has nothing else to keep or stop.
 */
#include "platform/ServiceDouble/LoopbackServiceDouble.hpp"

#include <chrono>
#include <cstdio>

#include "core/ServiceDouble/FakeService.hpp"
#include "platform/App/TransportTrust.hpp"
#include "platform/Network/ServiceChoice.hpp"
#include "platform/ServiceDouble/DoubleFront.hpp"
#include "platform/ServiceDouble/DoubleFrontCodes.hpp"
#include "platform/ServiceDouble/DoubleFrontShared.hpp"

namespace tallowmere::platform {

namespace {

// Declared in the order they are made; they go in the other order, the client first.
struct LoopbackServiceDoubleParts {
  std::shared_ptr<FakeService> service;
  std::unique_ptr<DoubleFront> front;
  std::shared_ptr<ServiceClient> client;
};

// The client of the double program several programs share, at its address.
std::shared_ptr<ServiceClient> clientOfSharedDouble(const DoubleFrontShared::Reach& reach, const AppInfo& appInfo) {
  CurlServiceTransport::Settings settings;
  // Without a named certificate the program's usual authorities are handed over, so the shared
  // double's certificate must then be one they vouch for.
  settings.certificateAuthorities = reach.certificate ? reach.certificate : TransportTrust::certificateAuthorities();
  return chooseServiceClient(reach.address, appInfo, std::move(settings));
}

}  // namespace

std::shared_ptr<ServiceClient> loopbackServiceDouble(const AppInfo& appInfo,
                                                     std::function<void(const std::string& code)> codeShown) {
  if (const auto shared = DoubleFrontShared::configured()) return clientOfSharedDouble(*shared, appInfo);
  auto parts = std::make_shared<LoopbackServiceDoubleParts>();
  parts->service = std::make_shared<FakeService>([] { return std::chrono::system_clock::now(); });
  // Set up before the front exists: no request can reach the service yet, so no code is sent
  // unfollowed.
  DoubleFrontCodes::follow(
      *parts->service,
      [codeShown = std::move(codeShown)](const RulesSentCode& sent) {
        std::fprintf(stderr, "%s\n", DoubleFrontCodes::lineOf(sent).c_str());
        // Calling an empty `std::function` throws, so a caller may pass none and still get the
        // line on standard error.
        if (codeShown) codeShown(sent.code);
      },
      DoubleFrontCodes::testFile());
  parts->front = std::make_unique<DoubleFront>(parts->service);
  CurlServiceTransport::Settings settings;
  settings.certificateAuthorities = parts->front->certificateFile();
  parts->client = chooseServiceClient(parts->front->address(), appInfo, std::move(settings));
  // Taken before the move below empties `parts`. The returned pointer points at the client but
  // shares ownership of `parts`, so its last release takes down client, front and service
  // together.
  ServiceClient* client = parts->client.get();
  return std::shared_ptr<ServiceClient>(std::move(parts), client);
}

}  // namespace tallowmere::platform
