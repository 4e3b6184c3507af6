#pragma once

#include <optional>

#include "core/Service/ServiceClient.hpp"
#include "core/ServiceRules/DoubleRoutes.hpp"
#include "packages/formats/JSONValue.hpp"

namespace tallowmere::DoubleRouteAnswers {

// How the loopback front writes the double's answers, shared by its route tables.

DoubleHttpAnswer json(int status, const marlowgate::JSONObject& body);
// A refusal as its status with {"code": …} and "Retry-After"; an outage as 503 (with the status,
// code and Retry-After of a one-shot fault when one answered on this thread).
DoubleHttpAnswer failure(const ServiceError& error);
// 400 "request.invalid": a body or path that does not read never reaches the double.
DoubleHttpAnswer unreadable();
// 404 "request.not_found": a route the service does not have.
DoubleHttpAnswer notFound();
DoubleHttpAnswer done(const ServiceDone& result);
// Bytes of storage: 200 (or `status`) with them, 404 for none.
DoubleHttpAnswer bytes(ServiceResult<std::optional<base::Bytes>> result, int status = 200);

template <typename T, typename Write>
DoubleHttpAnswer answer(const ServiceResult<T>& result, Write write) {
  if (!result) return failure(result.error());
  return json(200, write(*result));
}

template <typename Read, typename Call>
DoubleHttpAnswer with(const DoubleHttpRequest& request, Read read, Call call) {
  auto value = read(base::ByteView(request.body));
  if (!value) return unreadable();
  return call(*value);
}

}  // namespace tallowmere::DoubleRouteAnswers
