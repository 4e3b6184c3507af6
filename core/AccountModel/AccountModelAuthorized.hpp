#pragma once

// The signed-in call of the account model, included at the end of AccountModel.hpp.

#include <functional>
#include <string>

#include "core/AccountModel/AccountModel.hpp"

namespace tallowmere {

template <typename T>
ServiceResult<T> AccountModel::authorized(const std::function<ServiceResult<T>(const std::string&)>& body) {
  auto captured = queue_.onMain([this] { return session(); });
  if (!captured) return std::unexpected(sessionExpired());
  auto first = body(captured->accessToken);
  if (first || !asksForRenewal(first.error())) return first;
  auto retry = renewAfterRefusal(*captured);
  if (retry.giveUp) return first;
  if (!retry.accessToken) return std::unexpected(retry.error);
  auto second = body(*retry.accessToken);
  if (!second && retry.renewed && asksForRenewal(second.error())) secondRefused(*retry.renewed);
  return second;
}

}  // namespace tallowmere
