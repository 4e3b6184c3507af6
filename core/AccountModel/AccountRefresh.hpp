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
// What one refresh came to, as every caller that shared it learns it: the service's answer and,
// when the caller that made it stored new tokens in the held session, the access token held then.
// A caller that shared such a refresh runs with that token at once: fifty calls that waited on one
// refresh would otherwise queue fifty steps on the main thread to read what one step just wrote.
struct AccountRefreshOutcome {
  ServiceResult<ServiceSession> refreshed;
  std::optional<std::string> heldAccessToken;
};
// The one refresh of a refresh token under way, shared by every caller that needs it.
struct AccountRefreshing {
  std::shared_ptr<std::promise<AccountRefreshOutcome>> promise;
  std::shared_future<AccountRefreshOutcome> result;
};
// What a caller's look at the refreshes under way (on the main thread) decided: join one, make
// one, take the tokens of the session that replaced its own, or stop because the session ended.
struct AccountRefreshPlan {
  std::optional<ServiceSession> held;
  bool ended = false;
  std::shared_future<AccountRefreshOutcome> joined;
  std::shared_ptr<std::promise<AccountRefreshOutcome>> own;
};
// A signed-in call's one look before it sends: the held session and, when its access token is past
// its expiry, the refresh planned in the same step.
struct AccountSignedInLook {
  std::optional<AccountSession> held;
  std::optional<AccountRefreshPlan> renewal;
};

}  // namespace tallowmere
