#include "core/Service/HttpsServiceClient.hpp"

#include <algorithm>

#include "core/Service/ReportsWire.hpp"
#include "core/Service/ServiceAnswerMapping.hpp"
#include "core/Service/Wire.hpp"

namespace tallowmere {

namespace {
std::unexpected<ServiceError> httpsClientUnreachable() { return std::unexpected(ServiceError(ServiceUnreachable{})); }
}  // namespace

HttpsServiceClient::HttpsServiceClient(ServiceEnvironment environment, const std::string& appVersion,
                                       const std::string& build, std::shared_ptr<ServiceTransport> transport,
                                       std::shared_ptr<TranscriptionTransport> transcription)
    : environment_(std::move(environment)),
      clientName_("linux/" + appVersion + "/" + build),
      transport_(std::move(transport)),
      transcription_(std::move(transcription)) {}

ServiceResult<base::Bytes> HttpsServiceClient::send(std::string_view method, std::string_view path,
                                                    const std::optional<marlowgate::JSONObject>& body,
                                                    const std::optional<std::string>& token) {
  ServiceRequest request;
  request.method = std::string(method);
  request.url = environment_.address(path);
  request.headers.emplace_back("X-Tallowmere-Client", clientName_);
  std::optional<base::Bytes> bytes;
  if (body) {
    bytes = Wire::encode(*body);
    if (!bytes) return httpsClientUnreachable();  // never sent as an empty or altered body
    request.body = base::ByteView(*bytes);
    request.headers.emplace_back("Content-Type", "application/json");
  }
  if (token) request.headers.emplace_back("Authorization", "Bearer " + *token);
  return mapServiceAnswer(transport_->perform(request));
}

ServiceDone HttpsServiceClient::sendIgnoringAnswer(std::string_view method, std::string_view path,
                                                   const std::optional<marlowgate::JSONObject>& body,
                                                   const std::optional<std::string>& token) {
  auto answer = send(method, path, body, token);
  if (!answer) return std::unexpected(answer.error());
  return {};
}

ServiceDone HttpsServiceClient::putToStorage(const base::Bytes& bytes, const std::string& url, TransferKind kind) {
  ServiceRequest request{"PUT", url, {}, base::ByteView(bytes), kind, AnswerLimits::storageReply};
  auto outcome = transport_->perform(request);
  if (!outcome || outcome->status >= 500) return httpsClientUnreachable();
  if (outcome->bodyOverLimit) return std::unexpected(ServiceError(ServiceBadAnswer{}));
  if (outcome->status >= 200 && outcome->status <= 299) return {};
  return std::unexpected(ServiceError(ServiceRefused{outcome->status, "storage.refused", std::nullopt}));
}

ServiceDone HttpsServiceClient::putObject(const base::Bytes& bytes, const std::string& url) {
  return putToStorage(bytes, url, TransferKind::call);
}

ServiceDone HttpsServiceClient::putPart(const base::Bytes& bytes, const std::string& url) {
  return putToStorage(bytes, url, TransferKind::part);
}

ServiceResult<std::optional<base::Bytes>> HttpsServiceClient::getObject(const std::string& url) {
  auto outcome =
      transport_->perform(ServiceRequest{"GET", url, {}, std::nullopt, TransferKind::call, AnswerLimits::syncedObject});
  if (!outcome || outcome->status >= 500) return httpsClientUnreachable();
  if (outcome->bodyOverLimit) return std::unexpected(ServiceError(ServiceBadAnswer{}));
  if (outcome->status >= 200 && outcome->status <= 299) return std::optional(std::move(outcome->body));
  return std::optional<base::Bytes>();
}

ServiceResult<std::optional<base::Bytes>> HttpsServiceClient::getObjectUpTo(const std::string& url,
                                                                           std::int64_t mostBytes) {
  ServiceRequest request{"GET", url, {}, std::nullopt, TransferKind::call, std::max<std::int64_t>(mostBytes, 0)};
  auto outcome = transport_->perform(request);
  if (!outcome || outcome->status >= 500) return httpsClientUnreachable();
  if (outcome->status < 200 || outcome->status > 299 || outcome->bodyOverLimit) return std::optional<base::Bytes>();
  return std::optional(std::move(outcome->body));
}

ServiceResult<std::optional<base::Bytes>> HttpsServiceClient::getRange(const std::string& url, ByteRange range) {
  // An empty or reversed range has no bytes to read and no header that could ask for them.
  if (range.lower < 0 || range.upper <= range.lower) return std::optional<base::Bytes>();
  const std::int64_t length = range.upper - range.lower;
  ServiceRequest request{"GET", url, {{"Range", "bytes=" + std::to_string(range.lower) + "-" +
                                                    std::to_string(range.upper - 1)}},
                         std::nullopt, TransferKind::part, length};
  auto outcome = transport_->perform(request);
  if (!outcome || outcome->status >= 500) return httpsClientUnreachable();
  const bool exact = outcome->status >= 200 && outcome->status <= 299 && !outcome->bodyOverLimit &&
                     static_cast<std::int64_t>(outcome->body.size()) == length;
  if (!exact) return std::optional<base::Bytes>();
  return std::optional(std::move(outcome->body));
}

ServiceResult<bool> HttpsServiceClient::usageReporting(const std::string& accessToken) {
  return call<bool>("GET", "v1/account/settings", std::nullopt, accessToken, Wire::accountSettingsAnswer);
}

ServiceResult<bool> HttpsServiceClient::setUsageReporting(const std::string& accessToken, bool on) {
  return call<bool>("PUT", "v1/account/settings", Wire::accountSettings(on), accessToken,
                    Wire::accountSettingsAnswer);
}

ServiceResult<EventsAnswer> HttpsServiceClient::sendEvents(const std::optional<std::string>& accessToken,
                                                           const EventBatch& batch) {
  return call<EventsAnswer>("POST", "v1/events", Wire::eventsBody(batch), accessToken, Wire::eventsAnswer);
}

ServiceResult<DiagnosticsAnswer> HttpsServiceClient::postDiagnostics(const CrashReport& report,
                                                                     const std::optional<std::string>& accessToken) {
  auto body = Wire::diagnosticsBody(report);
  if (!body) return httpsClientUnreachable();  // never sent without its report
  return call<DiagnosticsAnswer>("POST", "v1/diagnostics", *body, accessToken, Wire::diagnosticsAnswer);
}

ServiceResult<TranscriptionAllowanceAnswer> HttpsServiceClient::transcriptionAllowance(const std::string& accessToken) {
  return call<TranscriptionAllowanceAnswer>("GET", "v1/transcriptions/allowance", std::nullopt, accessToken,
                                            Wire::allowanceAnswer);
}

ServiceResult<ConfigurationAnswer> HttpsServiceClient::configuration(const std::optional<std::string>& entityTag) {
  ServiceRequest request{"GET", environment_.address("v1/configuration"), {{"X-Tallowmere-Client", clientName_}},
                         std::nullopt, TransferKind::call, AnswerLimits::json};
  if (entityTag) request.headers.emplace_back("If-None-Match", "\"" + *entityTag + "\"");
  auto outcome = transport_->perform(request);
  if (!outcome) return httpsClientUnreachable();
  if (outcome->bodyOverLimit) return std::unexpected(ServiceError(ServiceBadAnswer{}));
  switch (outcome->status) {
    case 404: return ConfigurationNotPublished{};
    case 304: return ConfigurationNotModified{};
    case 200: return ConfigurationEnvelope{std::move(outcome->body)};
    default: break;
  }
  if (outcome->status >= 500) return httpsClientUnreachable();
  // This call reads no "Retry-After".
  return std::unexpected(ServiceError(ServiceRefused{outcome->status, refusalCode(outcome->body), std::nullopt}));
}

}  // namespace tallowmere
