#pragma once

#include <optional>
#include <string>
#include <variant>

namespace tallowmere {

// The only error of service calls.
struct ServiceRefused {
  int status = 0;
  std::string code;                         // the service's error code, e.g. "account.session_expired"
  std::optional<double> retryAfterSeconds;  // from "Retry-After", when given
  bool operator==(const ServiceRefused&) const = default;
};
struct ServiceUnreachable {
  bool operator==(const ServiceUnreachable&) const = default;
};
struct ServiceBadAnswer {
  bool operator==(const ServiceBadAnswer&) const = default;
};
using ServiceError = std::variant<ServiceRefused, ServiceUnreachable, ServiceBadAnswer>;

}  // namespace tallowmere
