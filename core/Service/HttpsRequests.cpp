/*
 * Turns a method, path and optional JSON body into one request to the service and its answer into
 * bytes or an error. Service calls pass through `send`, which adds the headers, feeds the clock
 * watch and maps the answer. Storage puts skip all of that and judge the reply themselves. Both
 * end in `perform`, the one door to the transport.
 */
#include "core/Service/HttpsRequests.hpp"

#include <string>

#include "base/EnumText.hpp"
#include "core/Service/ServiceAnswerMapping.hpp"
#include "core/Service/Wire.hpp"

namespace tallowmere {

HttpsRequests::HttpsRequests(ServiceEnvironment environment, std::string clientName,
                             std::shared_ptr<ServiceTransport> transport, std::shared_ptr<ServiceClockWatch> clock)
    : environment_(std::move(environment)),
      clientName_(std::move(clientName)),
      transport_(std::move(transport)),
      clock_(clock ? std::move(clock) : std::make_shared<ServiceClockWatch>()) {}

std::string objectPath(SyncObjectKind kind, const base::UUID& objectID) {
  return "v1/objects/" + std::string(base::toText(kind)) + "/" + Wire::idText(objectID);
}

std::string uploadPath(const base::UUID& uploadID) { return "v1/uploads/" + Wire::idText(uploadID); }

ServiceResult<base::Bytes> HttpsRequests::send(std::string_view method, std::string_view path,
                                               const std::optional<marlowgate::JSONObject>& body,
                                               const std::optional<std::string>& token, std::stop_token stop) {
  ServiceRequest request;
  request.method = std::string(method);
  request.url = environment_.address(path);
  request.headers.emplace_back("X-Tallowmere-Client", clientName_);
  // Declared outside the block because request.body only views these bytes, which must still exist
  // when perform runs.
  std::optional<base::Bytes> bytes;
  if (body) {
    bytes = Wire::encode(*body);
    if (!bytes) return serviceUnreachable();  // never sent as an empty or altered body
    request.body = base::ByteView(*bytes);
    request.headers.emplace_back("Content-Type", "application/json");
  }
  if (token) request.headers.emplace_back("Authorization", "Bearer " + *token);
  // Read on both sides of the request, so the watch can set the Date header against the time the
  // exchange took.
  const auto sent = clock_->now();
  auto answer = perform(request, std::move(stop));
  // Any answer counts, an error status too; a transport failure has no Date to compare. This must
  // come before the mapping, which moves the answer away.
  if (answer) clock_->answered(sent, clock_->now(), answer->header("Date"));
  return mapServiceAnswer(std::move(answer));
}

ServiceDone HttpsRequests::sendIgnoringAnswer(std::string_view method, std::string_view path,
                                              const std::optional<marlowgate::JSONObject>& body,
                                              const std::optional<std::string>& token) {
  auto answer = send(method, path, body, token);
  if (!answer) return std::unexpected(answer.error());
  return {};
}

ServiceDone HttpsRequests::putToStorage(const base::Bytes& bytes, const std::string& url, TransferKind kind,
                                        std::stop_token stop) {
  ServiceRequest request{"PUT", url, {}, base::ByteView(bytes), kind, AnswerLimits::storageReply};
  auto outcome = perform(request, std::move(stop));
  if (!outcome || outcome->status >= 500) return serviceUnreachable();
  // A reply over the limit fails the put even with a 2xx status.
  if (outcome->bodyOverLimit) return std::unexpected(ServiceError(ServiceBadAnswer{}));
  if (outcome->status >= 200 && outcome->status <= 299) return {};
  return std::unexpected(ServiceError(ServiceRefused{outcome->status, "storage.refused", std::nullopt}));
}

}  // namespace tallowmere
