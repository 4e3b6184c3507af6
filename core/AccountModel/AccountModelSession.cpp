// The held session and the service: whether a copy is still held, the one shared refresh of the
// access token, the renewal behind every signed-in call, and the end of a session by the service.
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>

#include "core/AccountModel/AccountModel.hpp"

#include "base/MainQueue.hpp"
#include "core/Logging/LogCategories.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

ServiceError AccountModel::sessionExpired() { return ServiceRefused{401, "account.session_expired", std::nullopt}; }

void AccountModel::requireOffMain() const {
  if (!mainQueue_.isMainThread()) return;
  std::fprintf(stderr, "a signed-in call was made on the main thread, where it would wait on itself\n");
  std::abort();
}

ServiceTokenSupplier AccountModel::tokenSupplier(std::weak_ptr<AccountModel> model) {
  return [model = std::move(model)](const SignedInStep& step) -> ServiceDone {
    auto held = model.lock();
    if (!held) return std::unexpected(ServiceError{ServiceUnreachable{}});
    try {
      return held->authorized(step);
    } catch (const AccountQueue::Gone&) {
      return std::unexpected(ServiceError{ServiceUnreachable{}});
    }
  };
}

void AccountModel::heardFrom(const ServiceError* error) const {
  if (error && !std::holds_alternative<ServiceRefused>(*error)) return;
  serviceAnswered.notify();
}

bool AccountModel::asksForRenewal(const ServiceError& error) {
  auto refusal = std::get_if<ServiceRefused>(&error);
  if (!refusal || refusal->status != 401) return false;
  // A wrong password or recovery key typed by the person is not an expired token: refreshing and
  // then ending the session would sign them out before they see what was wrong.
  return refusal->code != "account.sign_in_refused" && refusal->code != "keys.recovery_wrong" &&
         refusal->code != "keys.current_password_wrong";
}

bool AccountModel::accessExpired(const AccountSession& held) const {
  // An expiry never told (the epoch) is not taken as passed: the token is sent, and a refusal
  // renews it as any other.
  const auto expires = held.accessExpiresAt.date();
  return expires.time_since_epoch().count() > 0 && now() >= expires;
}

bool AccountModel::isHeld(const AccountSession& copy) const {
  return *session_ && (*session_)->accountID == copy.accountID && (*session_)->refreshToken == copy.refreshToken;
}

ServiceResult<ServiceSession> AccountModel::refreshOnce(const std::string& refreshToken) {
  auto plan = queue_.onMain([&] { return planRefresh(refreshToken, false); });
  return refreshPlanned(refreshToken, std::move(plan), {}).refreshed;
}

AccountRefreshPlan AccountModel::planRefresh(const std::string& refreshToken, bool settling) {
  AccountRefreshPlan plan;
  // Only a caller with the same refresh token joins a refresh under way: its result belongs to
  // that token's session and no other.
  if (auto running = refreshing_.find(refreshToken); running != refreshing_.end()) {
    plan.joined = running->second.result;
    return plan;
  }
  // A renewal that comes after the session ended (another call's refresh ended it, between this
  // call's look at the session and now) must not spend the token a second time.
  if (settling && !*session_) {
    plan.ended = true;
    return plan;
  }
  if (*session_ && (*session_)->refreshToken != refreshToken) {
    const auto& held = **session_;
    plan.held = ServiceSession{held.accessToken, held.accessExpiresAt.date(), held.refreshToken, held.deviceID};
    return plan;
  }
  plan.own = std::make_shared<std::promise<AccountRefreshOutcome>>();
  refreshing_[refreshToken] = Refreshing{plan.own, plan.own->get_future().share()};
  plan.joined = refreshing_[refreshToken].result;
  return plan;
}

AccountRefreshOutcome AccountModel::refreshPlanned(const std::string& refreshToken, AccountRefreshPlan plan,
                                                   const Settle& settle) {
  auto settled = [&](AccountRefreshOutcome outcome) {
    if (settle) queue_.onMain([&] { settle(outcome.refreshed); });
    return outcome;
  };
  if (plan.ended) return settled({std::unexpected(sessionExpired()), std::nullopt});
  if (plan.held) return settled({*plan.held, std::nullopt});
  if (!plan.own) {
    auto outcome = plan.joined.get();
    // The maker stored the new tokens: what this caller's own settling would find is that token.
    if (settle && outcome.heldAccessToken) return outcome;
    return settled(std::move(outcome));
  }

  AccountRefreshOutcome outcome{service_->account().refresh(refreshToken), std::nullopt};
  bool published = false;
  // The refresh leaves the table in the same step that settles its outcome and tells it to the
  // callers that joined: a call that looks in between finds either the refresh (and joins it) or
  // the session it renewed, never neither, so it cannot start a second refresh with the spent token.
  const auto publish = [&] {
    auto running = refreshing_.find(refreshToken);
    if (running != refreshing_.end() && running->second.promise == plan.own) refreshing_.erase(running);
    if (settle) settle(outcome.refreshed);
    // Only a refresh that replaced the refresh token tells its access token: one that kept it
    // leaves every joined caller's session held, and each settles it as its own.
    const auto& refreshed = outcome.refreshed;
    if (refreshed && refreshed->refreshToken != refreshToken && *session_ &&
        (*session_)->refreshToken == refreshed->refreshToken)
      outcome.heldAccessToken = (*session_)->accessToken;
    published = true;
    plan.own->set_value(outcome);
  };
  try {
    queue_.onMain(publish);
  } catch (const AccountQueue::Gone&) {
    // The model is going: the joined callers still wake, and unwind at their own next step.
    if (!published) plan.own->set_value(outcome);
    throw;
  }
  return outcome;
}

AccountModel::Retry AccountModel::renewPlanned(const AccountSession& captured, AccountRefreshPlan plan) {
  Retry retry;
  bool settled = false;
  const auto outcome =
      refreshPlanned(captured.refreshToken, std::move(plan), [&](const ServiceResult<ServiceSession>& refreshed) {
        settled = true;
        retry = settleRefresh(captured, refreshed);
      });
  if (!settled && outcome.heldAccessToken) retry.accessToken = *outcome.heldAccessToken;
  return retry;
}

AccountModel::Retry AccountModel::renewAfterRefusal(const AccountSession& captured) {
  Retry retry;
  auto held = queue_.onMain([this] { return session(); });
  if (!held || held->accountID != captured.accountID) {
    retry.giveUp = true;
    return retry;
  }
  // Refreshed meanwhile by another call, or signed in again: one more run with the held token.
  if (held->refreshToken != captured.refreshToken) {
    retry.accessToken = held->accessToken;
    return retry;
  }
  auto plan = queue_.onMain([&] { return planRefresh(captured.refreshToken, true); });
  return renewPlanned(captured, std::move(plan));
}

AccountSignedInLook AccountModel::lookBeforeSending() {
  return queue_.onMain([this] {
    AccountSignedInLook look{session(), std::nullopt};
    if (look.held && accessExpired(*look.held)) look.renewal = planRefresh(look.held->refreshToken, true);
    return look;
  });
}

AccountModel::Retry AccountModel::settleRefresh(const AccountSession& captured,
                                                const ServiceResult<ServiceSession>& refreshed) {
  Retry retry;
  if (!refreshed) {
    const auto& error = refreshed.error();
    auto refusal = std::get_if<ServiceRefused>(&error);
    if (refusal && refusal->status == 401) {
      if (isHeld(captured)) endedByService();
    } else if (refusal && refusal->status == 403 && refusal->code == "account.disabled") {
      // Every call that shared the refresh says so in the log; only the first ends the session.
      log().error(LogCategories::account, "account.disabled");
      if (isHeld(captured)) endLocally();
    }
    retry.error = error;
    return retry;
  }

  retry.error = sessionExpired();
  if (!*session_ || (*session_)->accountID != captured.accountID) return retry;
  // The calls that shared the refresh find the session renewed by the first of them, and so does
  // one that meets a session signed in again meanwhile: they run once more with its token, and the
  // new tokens go nowhere else (never into a session adopted after a local end).
  if (!isHeld(captured)) {
    retry.accessToken = (*session_)->accessToken;
    return retry;
  }
  // Every field but the tokens and their expiry is the session's now, not the one the call began
  // with: what other operations changed meanwhile stays.
  auto next = **session_;
  next.accessToken = refreshed->accessToken;
  next.accessExpiresAt = marlowgate::Timestamp::inLocalZone(refreshed->accessExpiresAt);
  next.refreshToken = refreshed->refreshToken;
  storeAndSet(next);
  retry.renewed = next;
  retry.accessToken = next.accessToken;
  return retry;
}

void AccountModel::secondRefused(const AccountSession& renewed) {
  queue_.onMain([&] {
    if (isHeld(renewed)) endedByService();
  });
}

void AccountModel::endedByService() {
  if (!*session_) return;
  endLocally();
  log().info(LogCategories::account, "account.signed_out_by_service");
  signedOutByService.notify();
}

}  // namespace tallowmere
