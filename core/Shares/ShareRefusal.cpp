/*
 * Looks through two nested variants, first for a service error and then for the wanted kind inside
 * it. A `ShareRefusal` matches neither question and gives false or null.
 */
#include "core/Shares/ShareRefusal.hpp"

namespace tallowmere {

bool isUnreachable(const SharesFailure& failure) {
  const auto* service = std::get_if<ServiceError>(&failure);
  return service && std::holds_alternative<ServiceUnreachable>(*service);
}

const ServiceRefused* refusalOf(const SharesFailure& failure) {
  const auto* service = std::get_if<ServiceError>(&failure);
  return service ? refusalOf(*service) : nullptr;
}

const ServiceRefused* refusalOf(const ServiceError& error) { return std::get_if<ServiceRefused>(&error); }

}  // namespace tallowmere
