#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/Observed.hpp"
#include "core/AccountModel/SyncLooks.hpp"
#include "core/AccountModel/SyncStatus.hpp"

namespace tallowmere {

class AccountModel;
class AccountPartHost;
class ServiceClient;

// The sync of the account's records, the account model's part for it (`account.sync()`): the
// person's switch, the status and the looks at the service the sync engines report, the question
// whether a computer that joined the account syncs too, and how far this computer's clock is off
// from the service's. Main thread, like the model; a switch is told through the model's
// `syncSwitched` and `syncTurnedByPerson`.
class AccountSync {
 public:
  AccountSync(AccountModel& model, AccountPartHost& host);
  AccountSync(const AccountSync&) = delete;
  AccountSync& operator=(const AccountSync&) = delete;

  bool syncOn() const { return *syncOn_; }
  const SyncStatus& syncStatus() const { return *syncStatus_; }
  // When this computer last looked at the service for changes and when it looks next.
  const SyncLooks& syncLooks() const { return *syncLooks_; }
  // This computer joined, by approval, an account whose other computers sync, and sync is off
  // here: ask once whether this one syncs too.
  bool joinSyncWanted() const;
  // Whole minutes this computer's clock is ahead of the service's (below 0: behind), as the
  // service's answers tell it; none while they agree within a minute, or before any answer.
  // Concurrent edits are settled by each computer's own clock, so the Account tab says so.
  const std::optional<std::int64_t>& clockOffMinutes() const { return *clockOffMinutes_; }

  void setSync(bool on);
  // The sync engines' reports; one that comes after sync was switched off does not show.
  void reportSync(const SyncStatus& status);
  void reportSyncLooks(const SyncLooks& looks);
  // Reads what the service's answers said of this computer's clock; logs each change of the
  // minutes it is off (main thread). The sync reports call it after every look at the service.
  void noticeServiceClock();
  // The answer to `joinSyncWanted`: yes switches sync on as the person's switch does; either way
  // the question is not asked again.
  void answerJoinSync(bool yes);
  void scriptSyncStatus(const SyncStatus& status);

  // ---- what the account model tells it
  // At launch: the switch as the settings keep it.
  void restore();
  // This computer joined the account (by approval, the password or the recovery key);
  // `othersSync` when the account's other computers sync: it is then asked once whether it does too.
  void joined(bool othersSync);
  // Whether the account's other computers sync: the service holds some record of it. Asked as a
  // computer joins, off the main thread; a failed read answers no, so nothing is asked.
  static bool othersSync(ServiceClient& service, const std::string& accessToken);
  // The account ended here: the switch goes off and nothing of the last sync shows. Answers
  // whether sync was on.
  bool endLocally();

 private:
  AccountModel& model_;
  AccountPartHost& host_;
  base::Observed<bool> syncOn_;
  base::Observed<SyncStatus> syncStatus_;
  base::Observed<SyncLooks> syncLooks_;
  base::Observed<bool> joinSyncAsked_;
  base::Observed<std::optional<std::int64_t>> clockOffMinutes_;
};

}  // namespace tallowmere
