#pragma once

#include <concepts>
#include <string>

#include "core/Service/ServiceClient.hpp"

namespace tallowmere {

// What a signed-in call's body returns: a service result of some value.
template <typename Body>
concept SignedInCallBody = requires(Body& body, const std::string& token) {
  { body(token).has_value() } -> std::convertible_to<bool>;
  { body(token).error() } -> std::convertible_to<const ServiceError&>;
};

}  // namespace tallowmere
