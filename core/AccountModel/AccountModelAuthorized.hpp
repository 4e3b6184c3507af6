#pragma once

// The signed-in call of the account model, included at the end of AccountModel.hpp.

#include <string>
#include <type_traits>

#include "core/AccountModel/AccountModel.hpp"

namespace tallowmere {

template <SignedInCallBody Body>
std::invoke_result_t<Body&, const std::string&> AccountModel::authorized(Body&& body) {
  requireOffMain();
  auto held = queue_.onMain([this] { return session(); });
  if (!held) return std::unexpected(sessionExpired());
  auto first = body(held->accessToken);
  if (first || !asksForRenewal(first.error())) return first;
  auto retry = renewAfterRefusal(*held);
  if (retry.giveUp) return first;
  if (!retry.accessToken) return std::unexpected(retry.error);
  auto second = body(*retry.accessToken);
  // Only a second refusal after this call's own refresh says the service is done with the session.
  if (!second && retry.renewed && asksForRenewal(second.error())) secondRefused(*retry.renewed);
  return second;
}

}  // namespace tallowmere
