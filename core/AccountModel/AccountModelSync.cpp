// The account's usage-reporting setting on the service, the person's sync switch, the sync
// status shown, and the account facts of the diagnostics file.
#include <cmath>

#include "core/AccountModel/AccountModel.hpp"
#include "core/AccountModel/AccountRecoveryKey.hpp"
#include "core/Events/AccountEvents.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Service/ServiceClockWatch.hpp"
#include "core/Settings/AccountSettings.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

// An empty answer stands for no session as well as for a failed read; the caller cannot tell them
// apart.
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

void AccountModel::setUsageReporting(bool on, Answer<std::optional<bool>> answer) {
  queue_.start<std::optional<bool>>(
      [this, on]() -> std::optional<bool> {
        if (!queue_.onMain([this] { return session().has_value(); })) return std::nullopt;
        auto set = authorized(AccountCalls::setUsageReporting(service_, on));
        // The outcome is dropped because the caller gets only an empty answer; the call is made
        // for the log line it writes.
        if (!set) {
          (void)outcomeOf(set.error(), log());
          return std::nullopt;
        }
        // What the service answered, not the value asked for.
        return *set;
      },
      std::move(answer));
}

void AccountModel::setSync(bool on) {
  if (!state_->isOpen()) return;
  auto stored = environment_.settings.store()->boolean("syncOn");
  // A setting never stored counts as off: unset with `on` false returns, while unset with `on`
  // true goes on and stores it.
  if ((!stored && !on) || stored == on) return;
  environment_.settings.account().setSyncOn(on);
  syncOn_.set(on);
  record(on ? events::syncTurnedOn() : events::syncTurnedOff());
  // Status and looks start empty, so nothing from before the switch is shown. The callbacks run
  // after this and find the new values.
  syncStatus_.set(SyncStatus{});
  syncLooks_.set(SyncLooks{});
  if (syncTurnedByPerson) syncTurnedByPerson(on);
  if (syncSwitched) syncSwitched(on);
}

void AccountModel::reportSync(const SyncStatus& status) {
  // A report that arrives after sync was switched off is dropped, unless it says off itself.
  if (!*syncOn_ && !status.isOff()) return;
  syncStatus_.set(status);
  noticeServiceClock();
}

void AccountModel::reportSyncLooks(const SyncLooks& looks) {
  if (!*syncOn_) return;
  syncLooks_.set(looks);
  noticeServiceClock();
}

void AccountModel::noticeServiceClock() {
  const auto watch = service_ ? service_->clockWatch() : nullptr;
  const auto offset = watch ? watch->offsetSeconds() : std::nullopt;
  // No service, no watch or no measured offset leaves the last shown value as it was.
  if (!offset) return;
  std::optional<std::int64_t> minutes;
  // The sign is kept: if beyond the limit, 600 seconds gives 10 and -600 gives -10. Within the
  // limit it stays empty, which means the clocks agree.
  if (std::abs(*offset) > ServiceClockWatch::notableSeconds) minutes = std::llround(*offset / 60);
  // Reports come often; comparing whole minutes logs a change once instead of at every report.
  if (minutes == *clockOffMinutes_) return;
  if (minutes)
    log().error(LogCategories::account, "service.clock_differs", {{"seconds", marlowgate::LogValue::seconds(*offset)}});
  else
    log().notice(LogCategories::account, "service.clock_agrees");
  clockOffMinutes_.set(minutes);
}

void AccountModel::answerJoinSync(bool yes) {
  if (!*joinSyncAsked_) return;
  // Closed before acting, so a second answer does nothing. A no leaves the setting untouched.
  joinSyncAsked_.set(false);
  if (yes) setSync(true);
}

// Sets the status without the `syncOn_` test or the clock check of `reportSync`.
void AccountModel::scriptSyncStatus(const SyncStatus& status) { syncStatus_.set(status); }

AccountModel::Diagnostics AccountModel::diagnostics() const {
  Diagnostics facts;
  facts.signedIn = session_->has_value();
  // Without a session these two facts keep their defaults; the time the recovery key was made is
  // asked of `recoveryKey_` either way.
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
