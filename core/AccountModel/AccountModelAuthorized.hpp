#pragma once

// The signed-in call of the account model, included at the end of AccountModel.hpp.

#include <string>
#include <type_traits>

#include "core/AccountModel/AccountModel.hpp"

namespace tallowmere {

template <SignedInCallBody Body>
std::invoke_result_t<Body&, const std::string&> AccountModel::authorized(Body&& body) {
  requireOffMain();
  // The account's own operations unwind through `Gone` once the queue closes; a caller on any
  // other thread (an engine, a pass, a sender) is answered as if the service were out of reach.
  if (queue_.isCurrent()) return authorizedSteps(body);
  try {
    return authorizedSteps(body);
  } catch (const AccountQueue::Gone&) {
    return std::unexpected(ServiceError(ServiceUnreachable{}));
  }
}

template <SignedInCallBody Body>
std::invoke_result_t<Body&, const std::string&> AccountModel::authorizedSteps(Body& body) {
  auto look = lookBeforeSending();
  if (!look.held) return std::unexpected(sessionExpired());
  const auto& held = look.held;
  if (look.renewal) {
    // Sent as it is, the token would only be refused: every call that finds it past its expiry
    // waits for the one shared refresh instead and runs once, with the new token.
    auto renewal = renewPlanned(*held, std::move(*look.renewal));
    if (!renewal.accessToken) return std::unexpected(renewal.error);
    auto only = body(*renewal.accessToken);
    heardFrom(only ? nullptr : &only.error());
    if (!only && renewal.renewed && asksForRenewal(only.error())) secondRefused(*renewal.renewed);
    return only;
  }
  auto first = body(held->accessToken);
  heardFrom(first ? nullptr : &first.error());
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
