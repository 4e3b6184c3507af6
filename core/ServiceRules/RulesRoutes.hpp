#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "base/Bytes.hpp"

namespace tallowmere {

class ServiceRules;

// One HTTP request as the double's loopback front received it.
struct RulesHttpRequest {
  std::string method;
  std::string path;                        // "/v1/sessions", without a query
  std::optional<std::string> bearerToken;  // from "Authorization: Bearer …"
  std::optional<std::string> ifNoneMatch;  // the entity tag, quotes removed
  base::Bytes body;
  std::map<std::string, std::string> query = {};  // the query's parameters, decoded
  std::optional<std::string> range = {};          // the "Range" header as sent
  std::string peerAddress = {};                   // the client's address as the front saw it; "" in process

  // The bearer token, "" when none was sent: the rules answer an empty token as a missing session.
  std::string token() const { return bearerToken.value_or(""); }
};

// The answer the front writes back.
struct RulesHttpAnswer {
  int status = 200;
  base::Bytes body;  // JSON, except for the configuration envelope
  std::optional<std::int64_t> retryAfterSeconds;
  std::string contentType = "application/json";
  std::map<std::string, std::string> headers = {};  // further headers of the answer
  bool operator==(const RulesHttpAnswer&) const = default;
};

// Serves one request of the service's routes with the double: the body is read back into the
// call's values, the double is called (logging the client's own bytes), and its answer is written
// as the service writes it. A refusal becomes its status with {"code": …} and "Retry-After"; an
// outage 503; a body that does not read 400 "request.invalid"; a route the service does not have
// 404 "request.not_found". Only the service's routes: no knob, inspection or file is reachable.
RulesHttpAnswer serveRulesRequest(ServiceRules& service, const RulesHttpRequest& request);
// The same for a request whose body the rules may keep: a body put to a storage address (an
// object's or a recording part's) is taken as it is, never copied (everything but the body is left
// as it came).
RulesHttpAnswer serveRulesRequest(ServiceRules& service, RulesHttpRequest&& request);

// The routes of the data side (objects, changes, uploads in parts, storage); none for a request
// that is none of theirs. Called by `serveRulesRequest`.
std::optional<RulesHttpAnswer> serveRulesDataRequest(ServiceRules& service, const RulesHttpRequest& request);
// A body put to its storage address, taken; none for any other request.
std::optional<RulesHttpAnswer> serveRulesBodyTaken(ServiceRules& service, RulesHttpRequest& request);

// The routes of device approval, the device list and the web hand-over; none for a request that
// is none of theirs. Called by `serveRulesRequest`.
std::optional<RulesHttpAnswer> serveRulesApprovalRequest(ServiceRules& service, const RulesHttpRequest& request);

// The routes of the web side (RulesWebReading): "POST /v1/web/redeem" and "GET /v1/web/objects";
// none for a request that is none of theirs. Called by `serveRulesRequest`.
std::optional<RulesHttpAnswer> serveWebReadingRequest(ServiceRules& service, const RulesHttpRequest& request);

// The long poll of the change feed (RulesChangeWait.cpp); none for any other request.
std::optional<RulesHttpAnswer> serveRulesChangeWaitRequest(ServiceRules& service, const RulesHttpRequest& request);

// "Bearer <token>" → the token; none for anything else.
std::optional<std::string> bearerTokenOf(const std::string& authorization);

}  // namespace tallowmere
