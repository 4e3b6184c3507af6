#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <utility>

#include "core/Sync/SyncSetup.hpp"

namespace tallowmere {

// A service call with the account's access token, through the setup's `authorize`. Its failures
// pass on unchanged; a call that ended without the body giving a value is a bad answer. The body
// may run on another thread, so its result crosses under a lock.
template <typename T, typename Body>
ServiceResult<T> signedInCall(const SyncSetup::Authorize& authorize, Body&& body) {
  std::mutex lock;
  std::optional<T> box;
  auto authorized = authorize([&](const std::string& accessToken) -> ServiceDone {
    auto answer = body(accessToken);
    if (!answer) return std::unexpected(answer.error());
    std::lock_guard held(lock);
    box = std::move(*answer);
    return {};
  });
  if (!authorized) return std::unexpected(authorized.error());
  std::lock_guard held(lock);
  if (!box) return std::unexpected(ServiceError{ServiceBadAnswer{}});
  return std::move(*box);
}

// The same for a call without a value: it must have run.
template <typename Body>
ServiceDone signedInCallDone(const SyncSetup::Authorize& authorize, Body&& body) {
  std::mutex lock;
  bool ran = false;
  auto authorized = authorize([&](const std::string& accessToken) -> ServiceDone {
    auto answer = body(accessToken);
    if (!answer) return std::unexpected(answer.error());
    std::lock_guard held(lock);
    ran = true;
    return {};
  });
  if (!authorized) return std::unexpected(authorized.error());
  std::lock_guard held(lock);
  if (!ran) return std::unexpected(ServiceError{ServiceBadAnswer{}});
  return {};
}

}  // namespace tallowmere
