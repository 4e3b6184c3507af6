#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string_view>

#include "base/Bytes.hpp"
#include "core/Service/ServiceError.hpp"
#include "core/Service/ServiceTransport.hpp"

namespace tallowmere {

// What one call's outcome means, in this order: no answer is unreachable; 200 to 299 gives the
// body unread; 500 and above is unreachable; any other status is refused with the body's "code"
// ("request.failed" without one) and the seconds of "Retry-After".
std::expected<base::Bytes, ServiceError> mapServiceAnswer(
    const std::expected<ServiceAnswer, TransportFailure>& outcome);

// The code of a refusal's body {"code": ...}, else "request.failed".
std::string refusalCode(base::ByteView body);

// "Retry-After" as a whole decimal number of seconds: an optional sign, then digits only, within a
// signed 64-bit integer. None for anything else (an HTTP date, "1.5", a lone sign, an empty text).
std::optional<std::int64_t> retryAfterSeconds(std::string_view text);

}  // namespace tallowmere
