#pragma once

#include <expected>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Service/ServiceClockWatch.hpp"
#include "core/Service/ServiceEnvironment.hpp"
#include "core/Service/ServiceResult.hpp"
#include "core/Service/ServiceTransport.hpp"
#include "core/Service/SyncObjectKind.hpp"
#include "packages/formats/JSONValue.hpp"

namespace tallowmere {

// The request step every HTTPS call of the client shares: the path under the service's address,
// the client header, a bearer token only when the call has one, a JSON body with its content type
// only when the call has one. Keeps no state beyond its address, name and transport; any number of
// calls at once.
class HttpsRequests {
 public:
  // The client header reads `clientName` ("linux/<version>/<build>").
  // Every service call's answer is held against `clock` (its "Date" header).
  HttpsRequests(ServiceEnvironment environment, std::string clientName, std::shared_ptr<ServiceTransport> transport,
                std::shared_ptr<ServiceClockWatch> clock = nullptr);

  const ServiceEnvironment& environment() const { return environment_; }
  const std::string& clientName() const { return clientName_; }
  const std::shared_ptr<ServiceClockWatch>& clock() const { return clock_; }

  // The answer's body, or the error it maps to. A body that cannot be written fails the call
  // before anything is sent.
  // A stop ends a request under way (a long poll's hold) as unreachable.
  ServiceResult<base::Bytes> send(std::string_view method, std::string_view path,
                                  const std::optional<marlowgate::JSONObject>& body,
                                  const std::optional<std::string>& token, std::stop_token stop = {});
  // `send`, then the answer read by `read`; an answer that does not read is `badAnswer`.
  template <typename T, typename Read>
  ServiceResult<T> call(std::string_view method, std::string_view path,
                        const std::optional<marlowgate::JSONObject>& body, const std::optional<std::string>& token,
                        Read read, std::stop_token stop = {});
  // `send` for calls whose answer is ignored.
  ServiceDone sendIgnoringAnswer(std::string_view method, std::string_view path,
                                 const std::optional<marlowgate::JSONObject>& body,
                                 const std::optional<std::string>& token);
  // A put to a signed storage address: no header of ours, judged by status alone.
  ServiceDone putToStorage(const base::Bytes& bytes, const std::string& url, TransferKind kind,
                           std::stop_token stop = {});
  // A request exactly as given (storage reads, the configuration call).
  std::expected<ServiceAnswer, TransportFailure> perform(const ServiceRequest& request, std::stop_token stop = {}) {
    return transport_->perform(request, std::move(stop));
  }

 private:
  ServiceEnvironment environment_;
  std::string clientName_;
  std::shared_ptr<ServiceTransport> transport_;
  std::shared_ptr<ServiceClockWatch> clock_;
};

// The paths of an object ("v1/objects/<kind>/<id>") and of an upload ("v1/uploads/<id>").
std::string objectPath(SyncObjectKind kind, const base::UUID& objectID);
std::string uploadPath(const base::UUID& uploadID);

template <typename T, typename Read>
ServiceResult<T> HttpsRequests::call(std::string_view method, std::string_view path,
                                     const std::optional<marlowgate::JSONObject>& body,
                                     const std::optional<std::string>& token, Read read, std::stop_token stop) {
  auto answer = send(method, path, body, token, std::move(stop));
  if (!answer) return std::unexpected(answer.error());
  std::optional<T> value = read(*answer);
  if (!value) return std::unexpected(ServiceError(ServiceBadAnswer{}));
  return std::move(*value);
}

}  // namespace tallowmere
