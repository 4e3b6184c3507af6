#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace tallowmere {

// The service answered and turned the request down: a status outside 200 to 299 and below 500.
struct ServiceRefused {
  int status = 0;
  std::string code;  // the service's dotted code ("account.session_expired"), else "request.failed"
  std::optional<std::int64_t> retryAfterSeconds;  // from "Retry-After" when it is a whole number
  bool operator==(const ServiceRefused&) const = default;
};
// The service could not be asked: a transport failure, a status of 500 or above, or no service.
struct ServiceUnreachable {
  bool operator==(const ServiceUnreachable&) const = default;
};
// An answer came but cannot be used: its body does not read as the call expects.
struct ServiceBadAnswer {
  bool operator==(const ServiceBadAnswer&) const = default;
};

// The only error of service calls. Calls never retry, refresh or interpret a refusal: the caller
// decides what a refusal's code means.
using ServiceError = std::variant<ServiceRefused, ServiceUnreachable, ServiceBadAnswer>;

// The status and code of a refusal; none for the other cases.
std::optional<int> statusOf(const ServiceError& error);
std::optional<std::string> codeOf(const ServiceError& error);

}  // namespace tallowmere
