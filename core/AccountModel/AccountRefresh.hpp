#pragma once

#include <future>
#include <memory>
#include <optional>
#include <string>

#include "core/Account/AccountSession.hpp"
#include "core/Service/ServiceClient.hpp"

namespace tallowmere {

// What follows a signed-in call refused with status 401.
struct AccountCallRetry {
  bool giveUp = false;                        // the held session is another account's, or none
  std::optional<std::string> accessToken;     // the token of the one retry
  std::optional<AccountSession> renewed;      // the session this call's refresh renewed, if any
  ServiceError error = ServiceUnreachable{};  // why there is no retry
};
// The one refresh of a refresh token under way, shared by every caller that needs it.
struct AccountRefreshing {
  std::shared_ptr<std::promise<ServiceResult<ServiceSession>>> promise;
  std::shared_future<ServiceResult<ServiceSession>> result;
};

}  // namespace tallowmere
