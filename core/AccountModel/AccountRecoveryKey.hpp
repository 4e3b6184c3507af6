#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include "base/Observed.hpp"
#include "base/UUID.hpp"
#include "core/Account/AccountKey.hpp"
#include "core/Account/RecoveryKey.hpp"
#include "core/AccountModel/RecoveryKeyAnswers.hpp"

namespace tallowmere {

class AccountModel;
class AccountPartHost;
struct ServiceKeys;

// The recovery key, the account model's part for it (`account.recoveryKey()`): the key waiting
// for the person to confirm they kept it (after sign-up or a replacement), what the service holds
// of it, showing it from the service's copy, replacing it, and settling a replacement that a quit
// or a lost answer left open. Main thread, like the model; its service calls run on the account's
// queue.
class AccountRecoveryKey {
 public:
  using Finished = std::function<void()>;

  AccountRecoveryKey(AccountModel& model, AccountPartHost& host);
  AccountRecoveryKey(const AccountRecoveryKey&) = delete;
  AccountRecoveryKey& operator=(const AccountRecoveryKey&) = delete;

  const std::optional<RecoveryKey>& pendingRecoveryKey() const { return *pendingRecoveryKey_; }
  bool pendingKeyReplacesOld() const { return *pendingKeyReplacesOld_; }
  bool pendingKeyNeedsProof() const { return *pendingKeyNeedsProof_; }
  const std::optional<std::chrono::system_clock::time_point>& recoveryKeyMadeAt() const { return *recoveryKeyMadeAt_; }
  // None while not known.
  const std::optional<bool>& hasRecoveryKeyCopy() const { return *hasRecoveryKeyCopy_; }

  // The person kept the pending key: it is forgotten here, and the service is offered its copy.
  void confirmRecoveryKeyKept();
  void refreshRecoveryKeyFacts(Finished finished = {});
  void showRecoveryKey(std::function<void(ShownRecoveryKey)> answer);
  void replaceRecoveryKey(std::function<void(KeyReplacement)> answer);
  // At launch and whenever the account tab shows: finishes a replacement a quit left open.
  void settlePendingRecoveryKey(Finished finished = {});

  // ---- what the account model tells it
  // At launch: the key waiting for the person's confirmation, as the keyring keeps it.
  void restore();
  // What a keys answer says of the recovery key: when it was made, whether its copy is held.
  void noteKeys(const ServiceKeys& keys);
  // A sign-up made `key`: it waits for the person's confirmation, which needs no proof. Then, once
  // the session is adopted, the service holds its copy, made `madeAt`.
  void madeAtSignUp(const RecoveryKey& key);
  void keptAtSignUp(std::chrono::system_clock::time_point madeAt);
  // The person proved the current password: confirming the pending key needs no proof.
  void provedPassword();
  // Off the main thread, from an operation: makes sure the service holds the recovery key sealed
  // under the account key. Reports nothing.
  void offerRecoveryKeyCopy(const RecoveryKey& key, const AccountKey& accountKey, const base::UUID& accountID);
  // The account ended here: nothing of its recovery key stays.
  void forget();

 private:
  // A new recovery key reached the service: it is pending until the person confirms they kept it.
  void replaced(const RecoveryKey& key, std::chrono::system_clock::time_point madeAt);

  AccountModel& model_;
  AccountPartHost& host_;
  base::Observed<std::optional<RecoveryKey>> pendingRecoveryKey_;
  base::Observed<bool> pendingKeyReplacesOld_;
  base::Observed<bool> pendingKeyNeedsProof_;
  base::Observed<std::optional<std::chrono::system_clock::time_point>> recoveryKeyMadeAt_;
  base::Observed<std::optional<bool>> hasRecoveryKeyCopy_;
  // Whether the service itself reported holding the recovery-key copy (not guessed after a failed read).
  bool copyReported_ = false;
  // The key of a replacement under way: a repeated attempt of this run sends it again.
  std::optional<RecoveryKey> replacing_;
};

}  // namespace tallowmere
