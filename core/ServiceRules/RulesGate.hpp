#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "base/UUID.hpp"
#include "core/Service/ServiceClient.hpp"
#include "core/ServiceRules/AccountRules.hpp"
#include "core/ServiceRules/RuleKnobs.hpp"
#include "core/ServiceRules/RulesRecords.hpp"
#include "packages/formats/JSONValue.hpp"

namespace tallowmere {

// The way into the rules that every desk goes through: the one lock over the tables and the clock
// read under it, the knobs, the taking of a call and the delivery of its answer, and who a call
// comes from. The rules lend it to each desk at its making; it outlives its desks.
class RulesGate {
 public:
  // The lock over every table; a desk's checks and changes of one call hold it throughout.
  virtual std::mutex& lock() const = 0;
  // The rules' clock; with the lock held.
  virtual RulesMoment now() const = 0;
  // The same clock read without the lock, for a look that decides whether to take it at all.
  virtual RulesMoment nowOffTheLock() const = 0;
  virtual RuleKnobs& ruleKnobs() const = 0;

  // Takes the request with its body as the client writes it; fails where the knobs say so. Never
  // with the lock held.
  virtual ServiceDone take(const char* method, std::string path, const std::optional<marlowgate::JSONObject>& body) = 0;
  // `take`, answering the body as logged.
  virtual ServiceResult<base::Bytes> takeBody(const char* method, std::string path,
                                              const std::optional<marlowgate::JSONObject>& body) = 0;
  // Waits the knobs' answer delay before a slow operation is taken; never with the lock held.
  virtual void answerDelay() = 0;
  // The answer of a data-side call, unless the knobs lose the answer of the request taken on this
  // thread: then the call stands and its caller sees the service unreachable. Takes the lock.
  template <typename T>
  ServiceResult<T> delivered(ServiceResult<T> result) {
    if (result && losesThisAnswer()) return std::unexpected(ServiceError(ServiceUnreachable{}));
    return result;
  }
  ServiceDone delivered(ServiceDone result) {
    if (result && losesThisAnswer()) return rulesUnreachable();
    return result;
  }

  // The caller's account id and session device; with the lock held. It only reads the tables.
  using Caller = AccountRules::Caller;
  virtual ServiceResult<Caller> caller(const std::string& accessToken, bool lockedToo) = 0;
  // The same by the access token's `tokenDigest`, which a caller works out before it takes the lock.
  virtual ServiceResult<Caller> callerWithDigest(const std::string& accessDigest, bool lockedToo) = 0;

  // An account-side call's checks and changes, once its request is taken: `step` runs with the
  // lock held, given the account and session behind the access token (a token that names none
  // answers as `AccountRules::account` refuses it).
  template <typename Step>
  std::invoke_result_t<Step, AccountRules::Found&> underLockAsAccount(const std::string& accessToken, bool lockedToo,
                                                                      Step step) {
    std::lock_guard held(lock());
    auto found = rules().account(accessToken, lockedToo);
    if (!found) return std::unexpected(found.error());
    return step(*found);
  }

  // A data-side call's checks and changes, once its request is taken: `step` runs with the lock
  // held, and its answer is delivered after the lock is released.
  template <typename Step>
  std::invoke_result_t<Step> deliveredUnderLock(Step step) {
    auto answer = [&] {
      std::lock_guard held(lock());
      return step();
    }();
    return delivered(std::move(answer));
  }
  // The same for the caller behind the access token: `step` is given who calls, and a token that
  // names no session answers as `caller` refuses it.
  template <typename Step>
  std::invoke_result_t<Step, const Caller&> deliveredToCaller(const std::string& accessToken, bool lockedToo,
                                                              Step step) {
    const std::string accessDigest = tokenDigest(accessToken);
    return deliveredUnderLock([&]() -> std::invoke_result_t<Step, const Caller&> {
      auto who = callerWithDigest(accessDigest, lockedToo);
      if (!who) return std::unexpected(who.error());
      return step(*who);
    });
  }
  // The session and code rules over the tables; only with the lock held.
  virtual AccountRules rules() = 0;
  // The account id under the address; with the lock held.
  virtual std::optional<base::UUID> accountIDAt(const std::string& email) const = 0;

 protected:
  ~RulesGate() = default;
  virtual bool losesThisAnswer() = 0;
};

}  // namespace tallowmere
