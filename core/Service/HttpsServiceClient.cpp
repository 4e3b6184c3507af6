/*
 * Builds the client around one request object, https_, which each group of calls is constructed
 * with, and answers two calls itself. The allowance call hands https_.call a path and a Wire
 * reader. The configuration call builds its own request and reads the status itself, because 404
 * and 304 are answers there and not refusals.
 */
#include "core/Service/HttpsServiceClient.hpp"

#include <utility>

#include "core/Service/ReportsWire.hpp"
#include "core/Service/ServiceAnswerMapping.hpp"
#include "core/Service/Wire.hpp"

namespace tallowmere {

// Version 2.1 and build 40 give the client name "linux/2.1/40". Members are built in the order the
// class declares them, so https_ has to stay declared ahead of the parts that are handed it.
HttpsServiceClient::HttpsServiceClient(ServiceEnvironment environment, const std::string& appVersion,
                                       const std::string& build, std::shared_ptr<ServiceTransport> transport,
                                       std::shared_ptr<TranscriptionTransport> transcription,
                                       std::shared_ptr<ServiceClockWatch> clock)
    : https_(std::move(environment), "linux/" + appVersion + "/" + build, std::move(transport), std::move(clock)),
      transcription_(std::move(transcription)),
      account_(https_),
      approvals_(https_),
      objects_(https_),
      recordings_(https_),
      shares_(https_),
      reports_(https_),
      intake_(https_) {}

ServiceResult<TranscriptionAllowanceAnswer> HttpsServiceClient::transcriptionAllowance(const std::string& accessToken) {
  return https_.call<TranscriptionAllowanceAnswer>("GET", "v1/transcriptions/allowance", std::nullopt, accessToken,
                                                   Wire::allowanceAnswer);
}

ServiceResult<ConfigurationAnswer> HttpsServiceClient::configuration(const std::optional<std::string>& entityTag) {
  ServiceRequest request{"GET",
                         https_.environment().address("v1/configuration"),
                         {{"X-Tallowmere-Client", https_.clientName()}},
                         std::nullopt,
                         TransferKind::call,
                         AnswerLimits::json};
  // The quotes are added here, so callers pass the tag bare. Without a tag the header is left out
  // and the request is unconditional.
  if (entityTag) request.headers.emplace_back("If-None-Match", "\"" + *entityTag + "\"");
  auto outcome = https_.perform(request);
  if (!outcome) return serviceUnreachable();
  // Tested before the status, so a body over the limit is a bad answer even when it came with a
  // 404 or a 500.
  if (outcome->bodyOverLimit) return std::unexpected(ServiceError(ServiceBadAnswer{}));
  switch (outcome->status) {
    case 404:
      return ConfigurationNotPublished{};
    case 304:
      return ConfigurationNotModified{};
    case 200:
      return ConfigurationEnvelope{std::move(outcome->body)};
    default:
      break;
  }
  // A 503 ends up as the same error as no outcome at all, while a 403 goes on to be a refusal with
  // the code read from its body.
  if (outcome->status >= 500) return serviceUnreachable();
  // This call reads no "Retry-After".
  return std::unexpected(ServiceError(ServiceRefused{outcome->status, refusalCode(outcome->body), std::nullopt}));
}

}  // namespace tallowmere
