#pragma once

#include <functional>
#include <string>

#include "core/Service/ServiceClient.hpp"
#include "core/Service/ServiceReports.hpp"

namespace tallowmere {

// What the background senders (usage events, crash reports) need of the account: whether to send
// signed in at all, and the signed-in call their send goes through. The application model builds
// them (`AppModel::signedInSenders`); the senders made beside `EventsSenderLink` take them into
// their setups. Every closure may be called from any thread but the main one (each send blocks on
// the service), holds the account model weakly and keeps no other state.
struct SignedInSenders {
  template <typename Answer>
  using Call = std::function<ServiceResult<Answer>(const std::string& accessToken)>;
  template <typename Answer>
  using Authorize = std::function<ServiceResult<Answer>(const Call<Answer>&)>;

  // An account session is held now.
  std::function<bool()> signedIn;
  // Run the call with the account's access token, renewed once after a 401; without an account
  // model they answer unreachable, without a session the refusal "account.session_expired".
  Authorize<EventsAnswer> events;
  Authorize<DiagnosticsAnswer> crashReports;
};

}  // namespace tallowmere
