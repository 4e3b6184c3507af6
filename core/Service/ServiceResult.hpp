#pragma once

#include <chrono>
#include <expected>

#include "core/Service/ServiceError.hpp"

namespace tallowmere {

// What a call to the service answers: the value, or the error the caller decides about.
template <typename T>
using ServiceResult = std::expected<T, ServiceError>;
using ServiceDone = std::expected<void, ServiceError>;
using ServiceMoment = std::chrono::system_clock::time_point;

// The answer of a call that cannot reach the service, or that the client does not carry.
inline std::unexpected<ServiceError> serviceUnreachable() {
  return std::unexpected(ServiceError(ServiceUnreachable{}));
}

}  // namespace tallowmere
