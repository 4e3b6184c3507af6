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
  if (serviceAnswered) serviceAnswered();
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
  return refreshOnce(refreshToken, {});
}

ServiceResult<ServiceSession> AccountModel::refreshOnce(const std::string& refreshToken, const Settle& settle) {
  struct Plan {
    std::optional<ServiceSession> held;
    bool ended = false;
    std::shared_future<ServiceResult<ServiceSession>> joined;
    std::shared_ptr<std::promise<ServiceResult<ServiceSession>>> own;
  };
  auto plan = queue_.onMain([&] {
    Plan plan;
    // Only a caller with the same refresh token joins a refresh under way: its result belongs to
    // that token's session and no other.
    if (auto running = refreshing_.find(refreshToken); running != refreshing_.end()) {
      plan.joined = running->second.result;
      return plan;
    }
    // A renewal that comes after the session ended (another call's refresh ended it, between this
    // call's look at the session and now) must not spend the token a second time.
    if (settle && !*session_) {
      plan.ended = true;
      return plan;
    }
    if (*session_ && (*session_)->refreshToken != refreshToken) {
      const auto& held = **session_;
      plan.held = ServiceSession{held.accessToken, held.accessExpiresAt.date(), held.refreshToken, held.deviceID};
      return plan;
    }
    plan.own = std::make_shared<std::promise<ServiceResult<ServiceSession>>>();
    refreshing_[refreshToken] = Refreshing{plan.own, plan.own->get_future().share()};
    plan.joined = refreshing_[refreshToken].result;
    return plan;
  });
  auto settled = [&](const ServiceResult<ServiceSession>& result) {
    if (settle) queue_.onMain([&] { settle(result); });
    return result;
  };
  if (plan.ended) return settled(std::unexpected(sessionExpired()));
  if (plan.held) return settled(*plan.held);
  if (!plan.own) return settled(plan.joined.get());

  auto result = service_->account().refresh(refreshToken);
  plan.own->set_value(result);
  // The refresh leaves the table in the same step that settles its outcome: a call that looks in
  // between finds either the refresh (and joins it) or the session it renewed, never neither, so
  // it cannot start a second refresh with the spent token.
  queue_.onMain([&] {
    auto running = refreshing_.find(refreshToken);
    if (running != refreshing_.end() && running->second.promise == plan.own) refreshing_.erase(running);
    if (settle) settle(result);
  });
  return result;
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
  (void)refreshOnce(captured.refreshToken, [&](const ServiceResult<ServiceSession>& refreshed) {
    retry = settleRefresh(captured, refreshed);
  });
  return retry;
}

AccountModel::Retry AccountModel::renewBeforeSending(const AccountSession& held) {
  // The session was read just now: the refresh's own look at it (on the main thread, in the same
  // step that joins a refresh under way) is the only other one needed.
  Retry retry;
  (void)refreshOnce(held.refreshToken,
                    [&](const ServiceResult<ServiceSession>& refreshed) { retry = settleRefresh(held, refreshed); });
  return retry;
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
  if (signedOutByService) signedOutByService();
}

}  // namespace tallowmere
