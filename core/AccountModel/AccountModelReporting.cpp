// The account's usage-reporting setting on the service, and the account facts of the diagnostics
// file.
#include "core/AccountModel/AccountModel.hpp"
#include "core/AccountModel/AccountRecoveryKey.hpp"
#include "core/Logging/LogCategories.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

// An empty answer means the setting is not known here, not that reporting is off: it is given when
// no session is held and when the request fails.
void AccountModel::usageReporting(Answer<std::optional<bool>> answer) {
  queue_.start<std::optional<bool>>(
      [this]() -> std::optional<bool> {
        if (!queue_.onMain([this] { return session().has_value(); })) return std::nullopt;
        auto read = authorized(AccountCalls::usageReporting(service_));
        if (!read) return std::nullopt;
        return *read;
      },
      std::move(answer));
}

// On success the answer is the value the service returned, not the one asked for, so a caller
// should show the answer rather than its own `on`. Empty means no session or a failed request.
void AccountModel::setUsageReporting(bool on, Answer<std::optional<bool>> answer) {
  queue_.start<std::optional<bool>>(
      [this, on]() -> std::optional<bool> {
        if (!queue_.onMain([this] { return session().has_value(); })) return std::nullopt;
        auto set = authorized(AccountCalls::setUsageReporting(service_, on));
        if (!set) {
          (void)outcomeOf(set.error(), log());
          return std::nullopt;
        }
        return *set;
      },
      std::move(answer));
}

// Reads state that queued operations change on the main thread, and reads it directly, so call it
// there. It sends nothing to the service. Signed out, the shown time and the key copies keep their
// defaults.
AccountModel::Diagnostics AccountModel::diagnostics() const {
  Diagnostics facts;
  facts.signedIn = session_->has_value();
  if (*session_) {
    facts.recoveryKeyShownAt = (*session_)->recoveryKeyGivenAt;
    facts.copies = (*session_)->keyCopies;
  }
  if (const auto& madeAt = recoveryKey_->recoveryKeyMadeAt())
    facts.recoveryKeyMadeAt = marlowgate::Timestamp::inLocalZone(*madeAt);
  facts.keysPresent = *keyPresent_;
  return facts;
}

}  // namespace tallowmere
