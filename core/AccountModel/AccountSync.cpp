// The person's sync switch, the sync status and looks the engines report, and how far this
// computer's clock is off from the service's.
#include "core/AccountModel/AccountSync.hpp"

#include <cmath>

#include "core/AccountModel/AccountModel.hpp"
#include "core/AccountModel/AccountPartHost.hpp"
#include "core/Events/AccountEvents.hpp"
#include "core/Logging/LogCategories.hpp"
#include "core/Service/ServiceClient.hpp"
#include "core/Service/ServiceClockWatch.hpp"
#include "core/Settings/AccountSettings.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

AccountSync::AccountSync(AccountModel& model, AccountPartHost& host)
    : model_(model),
      host_(host),
      syncOn_(model.changeNotifier(), false),
      syncStatus_(model.changeNotifier()),
      syncLooks_(model.changeNotifier()),
      joinSyncAsked_(model.changeNotifier(), false),
      clockOffMinutes_(model.changeNotifier()) {}

// Worked out afresh at each call, so switching sync on elsewhere or locking the account hides the
// question although the asked flag is still set.
bool AccountSync::joinSyncWanted() const { return *joinSyncAsked_ && model_.state().isOpen() && !*syncOn_; }

void AccountSync::setSync(bool on) {
  if (!model_.state().isOpen()) return;
  auto& environment = host_.partEnvironment();
  // Compares with the stored setting, which can also be absent, not with `syncOn_`. Absent and off
  // returns, as there is nothing to switch off; absent and on goes ahead; on and on returns.
  auto stored = environment.settings.store()->boolean("syncOn");
  if ((!stored && !on) || stored == on) return;
  environment.settings.account().setSyncOn(on);
  syncOn_.set(on);
  host_.record(on ? events::syncTurnedOn() : events::syncTurnedOff());
  // The old status and looks are cleared before the two notifications, so listeners find the new
  // switch with nothing left from the sync before it.
  syncStatus_.set(SyncStatus{});
  syncLooks_.set(SyncLooks{});
  model_.syncTurnedByPerson.notify(on);
  model_.syncSwitched.notify(on);
}

void AccountSync::reportSync(const SyncStatus& status) {
  // With sync off, a status that itself says off still passes; other late ones are dropped.
  if (!*syncOn_ && !status.isOff()) return;
  syncStatus_.set(status);
  noticeServiceClock();
}

void AccountSync::reportSyncLooks(const SyncLooks& looks) {
  if (!*syncOn_) return;
  syncLooks_.set(looks);
  noticeServiceClock();
}

void AccountSync::noticeServiceClock() {
  const auto& service = model_.service();
  const auto watch = service ? service->clockWatch() : nullptr;
  const auto offset = watch ? watch->offsetSeconds() : std::nullopt;
  // No service, no watch or no offset yet: the minutes known before stay.
  if (!offset) return;
  std::optional<std::int64_t> minutes;
  // The threshold is tested in seconds, before rounding, and the sign is kept: past it, 130
  // seconds gives 2 and -130 gives -2.
  if (std::abs(*offset) > ServiceClockWatch::notableSeconds) minutes = std::llround(*offset / 60);
  // Reports come often, so an unchanged minute ends here without a log entry: 130 and then 140
  // seconds both give 2. A clock that agrees from the start logs nothing either, as none equals
  // the initial none.
  if (minutes == *clockOffMinutes_) return;
  if (minutes)
    host_.log().error(LogCategories::account, "service.clock_differs",
                      {{"seconds", marlowgate::LogValue::seconds(*offset)}});
  else
    host_.log().notice(LogCategories::account, "service.clock_agrees");
  clockOffMinutes_.set(minutes);
}

void AccountSync::answerJoinSync(bool yes) {
  if (!*joinSyncAsked_) return;
  // Cleared before the switch is turned, so a second answer finds no question and does nothing.
  joinSyncAsked_.set(false);
  if (yes) setSync(true);
}

void AccountSync::scriptSyncStatus(const SyncStatus& status) { syncStatus_.set(status); }

void AccountSync::restore() { syncOn_.set(host_.partEnvironment().settings.account().syncOn()); }

void AccountSync::joined(bool othersSync) { joinSyncAsked_.set(othersSync && !*syncOn_); }

bool AccountSync::othersSync(ServiceClient& service, const std::string& accessToken) {
  auto feed = service.objects().changes(accessToken, 0, 1);
  return feed && !feed->changes.empty();
}

// Writes the setting directly, because setSync returns early unless the account is open and would
// announce a switch made by the person. Nothing is notified here; the caller gets the earlier
// value, read before it is overwritten.
bool AccountSync::endLocally() {
  bool wasOn = *syncOn_;
  host_.partEnvironment().settings.account().setSyncOn(false);
  syncOn_.set(false);
  syncStatus_.set(SyncStatus{});
  syncLooks_.set(SyncLooks{});
  joinSyncAsked_.set(false);
  return wasOn;
}

}  // namespace tallowmere
