/*
 * Reads a refusal's details through `std::get_if`, which yields null for the other alternatives
 * where `std::get` would throw.
 */
#include "core/Service/ServiceError.hpp"

namespace tallowmere {

std::optional<int> statusOf(const ServiceError& error) {
  if (auto* refused = std::get_if<ServiceRefused>(&error)) return refused->status;
  return std::nullopt;
}

std::optional<std::string> codeOf(const ServiceError& error) {
  if (auto* refused = std::get_if<ServiceRefused>(&error)) return refused->code;
  return std::nullopt;
}

}  // namespace tallowmere
