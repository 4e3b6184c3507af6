#pragma once

#include <expected>
#include <memory>
#include <string>

#include "base/Clock.hpp"
#include "core/Service/HttpsServiceClient.hpp"
#include "core/ServiceDouble/FakeService.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"
#include "platform/Network/CurlServiceTransport.hpp"
#include "platform/ServiceDouble/DoubleFront.hpp"

namespace tallowmere::testing {

// The outcome of a call as one line: "ok <what describe says>", the refusal's status, code and
// seconds, or a word for the other errors. Runs in process and through the front compare so.
inline std::string frontOutcome(const ServiceError& error) {
  if (const auto* refused = std::get_if<ServiceRefused>(&error))
    return std::to_string(refused->status) + " " + refused->code +
           (refused->retryAfterSeconds ? " after " + std::to_string(*refused->retryAfterSeconds) : "");
  return std::holds_alternative<ServiceUnreachable>(error) ? "unreachable" : "bad answer";
}
template <typename T, typename Describe>
std::string frontLine(const std::expected<T, ServiceError>& result, Describe describe) {
  return result ? "ok " + describe(*result) : frontOutcome(result.error());
}
inline std::string frontDone(const ServiceDone& result) { return result ? "ok" : frontOutcome(result.error()); }

// A double on a clock of the test's with signed-up accounts, reached in process or through its
// front by the program's own HTTPS client.
struct FrontReached {
  base::ManualClock clock;
  std::shared_ptr<FakeService> service = std::make_shared<FakeService>([this] { return clock.now(); });
  std::unique_ptr<platform::DoubleFront> front;
  std::unique_ptr<HttpsServiceClient> https;

  explicit FrontReached(bool throughFront) {
    if (!throughFront) return;
    front = std::make_unique<platform::DoubleFront>(service);
    platform::CurlServiceTransport::Settings settings;
    settings.certificateAuthorities = front->certificateFile();
    https = std::make_unique<HttpsServiceClient>(*ServiceEnvironment::configured(front->address()), "1.0", "1",
                                                 std::make_shared<platform::CurlServiceTransport>(settings));
  }
  ServiceClient& client() { return https ? static_cast<ServiceClient&>(*https) : *service; }

  // Signs the address up in process with fixed ids; its access token.
  std::string signUp(const std::string& email, const char* accountID, const char* deviceID) {
    auto challenge = service->account().signUpStart(email);
    SignUpRequest request;
    request.challengeID = challenge.value_or(base::UUID{});
    request.code = service->account().latestCode(email).value_or("");
    request.accountID = *base::UUID::fromText(accountID);
    request.signInSecret = base::bytesOf("secret");
    request.kdf = KDFParameters::standard();
    request.device = ServiceDevice{*base::UUID::fromText(deviceID), "linux", std::nullopt, std::nullopt, std::nullopt};
    return service->account().signUpComplete(request).value_or(ServiceSession{}).accessToken;
  }
};

}  // namespace tallowmere::testing
