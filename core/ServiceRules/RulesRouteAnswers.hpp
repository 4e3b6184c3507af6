#pragma once

#include <optional>

#include "core/Service/ServiceClient.hpp"
#include "core/ServiceRules/RulesRoutes.hpp"
#include "packages/formats/JSONValue.hpp"

namespace tallowmere::RulesRouteAnswers {

// How the loopback front writes the double's answers, shared by its route tables.

RulesHttpAnswer json(int status, const marlowgate::JSONObject& body);
// A refusal as its status with {"code": …} and "Retry-After"; an outage as 503 (with the status,
// code and Retry-After of a one-shot fault when one answered on this thread).
RulesHttpAnswer failure(const ServiceError& error);
// 400 "request.invalid": a body or path that does not read never reaches the double.
RulesHttpAnswer unreadable();
// 404 "request.not_found": a route the service does not have.
RulesHttpAnswer notFound();
RulesHttpAnswer done(const ServiceDone& result);
// Bytes of storage: 200 (or `status`) with them, 404 for none.
RulesHttpAnswer bytes(ServiceResult<std::optional<base::Bytes>> result, int status = 200);

template <typename T, typename Write>
RulesHttpAnswer answer(const ServiceResult<T>& result, Write write) {
  if (!result) return failure(result.error());
  return json(200, write(*result));
}

template <typename Read, typename Call>
RulesHttpAnswer with(const RulesHttpRequest& request, Read read, Call call) {
  auto value = read(base::ByteView(request.body));
  if (!value) return unreadable();
  return call(*value);
}

}  // namespace tallowmere::RulesRouteAnswers
