// The recovery key: what the service holds of it, showing it from the service's copy, replacing
// it, and settling a replacement that a quit or a lost answer left open.
#include "core/AccountModel/AccountRecoveryKey.hpp"

#include <algorithm>

#include "core/AccountModel/AccountModel.hpp"
#include "core/AccountModel/AccountPartHost.hpp"
#include "core/Events/AccountEvents.hpp"
#include "core/Logging/LogCategories.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

// Whether a keys answer holds a recovery-key copy that opens to exactly `key`.
bool holdsCopyOf(const ServiceKeys& keys, const AccountKey& accountKey, const base::UUID& accountID,
                 const RecoveryKey& key) {
  // A missing copy, one that does not open and one that opens to another key all answer false, so
  // true is the one firm answer.
  if (!keys.recoveryKeyCopy) return false;
  auto opened = accountKey.openRecoveryKey(*keys.recoveryKeyCopy, accountID);
  return opened && *opened == key;
}

}  // namespace

AccountRecoveryKey::AccountRecoveryKey(AccountModel& model, AccountPartHost& host)
    : model_(model),
      host_(host),
      pendingRecoveryKey_(model.changeNotifier()),
      pendingKeyReplacesOld_(model.changeNotifier(), false),
      pendingKeyNeedsProof_(model.changeNotifier(), false),
      recoveryKeyMadeAt_(model.changeNotifier()),
      hasRecoveryKeyCopy_(model.changeNotifier()) {}

// Shows a stored first key at once, but leaves a stored replacement hidden: whether the service
// took that one is not known yet, and settlePendingRecoveryKey asks before showing it. A key
// restored here needs the password proved, since madeAtSignUp, which waives the proof, belongs to
// the run that made the key.
void AccountRecoveryKey::restore() {
  auto& local = host_.localItems();
  if (!local.pendingKeyIsReplacement()) pendingRecoveryKey_.set(local.pendingRecoveryKey());
  pendingKeyNeedsProof_.set(pendingRecoveryKey_->has_value());
}

void AccountRecoveryKey::noteKeys(const ServiceKeys& keys) {
  // An answer without a date keeps the date known before, while the copy flags below are
  // overwritten either way, so a copy that is gone at the service also clears copyReported_.
  if (keys.recoveryKeyMadeAt) recoveryKeyMadeAt_.set(keys.recoveryKeyMadeAt);
  hasRecoveryKeyCopy_.set(keys.recoveryKeyCopy.has_value());
  copyReported_ = keys.recoveryKeyCopy.has_value();
}

void AccountRecoveryKey::madeAtSignUp(const RecoveryKey& key) {
  pendingRecoveryKey_.set(key);
  pendingKeyNeedsProof_.set(false);
}

// Setting copyReported_ spares the later confirmation an offer: confirmRecoveryKeyKept and
// settlePendingRecoveryKey both skip a first key once a copy is reported. The pending key itself
// stays until the person confirms it.
void AccountRecoveryKey::keptAtSignUp(std::chrono::system_clock::time_point madeAt) {
  pendingKeyReplacesOld_.set(false);
  hasRecoveryKeyCopy_.set(true);
  copyReported_ = true;
  recoveryKeyMadeAt_.set(madeAt);
}

void AccountRecoveryKey::provedPassword() { pendingKeyNeedsProof_.set(false); }

void AccountRecoveryKey::confirmRecoveryKeyKept() {
  // Only a copy the service itself reported stops the offer: a guess after a failed read does not.
  if (!copyReported_ && *pendingRecoveryKey_ && model_.session()) {
    if (auto key = model_.accountKey()) {
      // The key, the account key and the ID are captured by value, because the members are cleared
      // just below, while the offer may still wait its turn on the queue.
      host_.queue().start([this, pending = **pendingRecoveryKey_, key = *key, accountID = model_.session()->accountID] {
        offerRecoveryKeyCopy(pending, key, accountID);
      });
    }
  }
  // Forgets the key in the local items as well as in memory; otherwise the next restore or settle
  // would bring it back.
  host_.localItems().clearPendingRecoveryKey();
  pendingRecoveryKey_.set(std::nullopt);
  pendingKeyReplacesOld_.set(false);
  pendingKeyNeedsProof_.set(false);
  if (model_.session()) {
    // The session is changed as a copy and handed to the host, which stores it and makes it the
    // held one.
    auto next = *model_.session();
    next.recoveryKeyGivenAt = marlowgate::Timestamp::inLocalZone(model_.now());
    host_.storeAndSet(next);
  }
}

void AccountRecoveryKey::refreshRecoveryKeyFacts(Finished finished) {
  host_.queue().start<bool>(
      [this] {
        // Nothing is asked without an open account or while a key waits for confirmation. The bool
        // is there because start needs a result to hand back: false and true both lead to
        // `finished`.
        bool asks = host_.queue().onMain(
            [this] { return model_.session() && model_.state().isOpen() && !*pendingRecoveryKey_; });
        if (!asks) return false;
        auto keys = model_.authorized(AccountCalls::keys(model_.service()));
        host_.queue().onMain([&] {
          if (keys) {
            host_.note(*keys);
          } else if (!*hasRecoveryKeyCopy_) {
            // A guess that lets the views offer the buttons; it never stops a copy being offered.
            hasRecoveryKeyCopy_.set(true);
          }
        });
        return true;
      },
      [finished = std::move(finished)](bool) {
        if (finished) finished();
      });
}

void AccountRecoveryKey::showRecoveryKey(std::function<void(ShownRecoveryKey)> answer) {
  host_.queue().start<ShownRecoveryKey>(
      [this]() -> ShownRecoveryKey {
        using Case = ShownRecoveryKey::Case;
        struct Held {
          base::UUID accountID;
          AccountKey key;
        };
        // The ID and the account key are read in one main-thread step, so that they belong to the
        // same account: the session could change between two steps, and the copy is opened with
        // both.
        auto held = host_.queue().onMain([this]() -> std::optional<Held> {
          auto key = model_.accountKey();
          if (!model_.session() || !key) return std::nullopt;
          return Held{model_.session()->accountID, *key};
        });
        if (!held) return {Case::unreachable, std::nullopt};
        auto keys = model_.authorized(AccountCalls::keys(model_.service()));
        if (!keys) {
          (void)outcomeOf(keys.error(), host_.log());
          return {Case::unreachable, std::nullopt};
        }
        // Noted before the copy is looked at, so the views also learn of an answer that holds no
        // copy.
        host_.queue().onMain([&] { host_.note(*keys); });
        if (!keys->recoveryKeyCopy) return {Case::noCopy, std::nullopt};
        auto opened = held->key.openRecoveryKey(*keys->recoveryKeyCopy, held->accountID);
        // The person gets the same answer as for a failed call; the log entry is what tells a copy
        // that does not open from a service that did not answer.
        if (!opened) {
          host_.log().error(LogCategories::account, "keys.recovery_copy_unopened");
          return {Case::unreachable, std::nullopt};
        }
        host_.queue().onMain([this] { host_.record(events::recoveryKeyShown()); });
        return {Case::key, *opened};
      },
      std::move(answer));
}

// The one place where a replacement counts as done, reached from the service's direct answer or
// from the later look at its copy. Runs on the main thread. It leaves the local items alone: the
// stored key stays there until confirmRecoveryKeyKept clears it, so a quit before that can still
// be settled.
void AccountRecoveryKey::replaced(const RecoveryKey& key, std::chrono::system_clock::time_point madeAt) {
  // Ends the attempt: with this still set, the next replacement would send the same key again and
  // settlePendingRecoveryKey would keep stepping aside.
  replacing_.reset();
  pendingKeyNeedsProof_.set(false);
  pendingRecoveryKey_.set(key);
  pendingKeyReplacesOld_.set(true);
  recoveryKeyMadeAt_.set(madeAt);
  hasRecoveryKeyCopy_.set(true);
  copyReported_ = true;
  host_.log().info(LogCategories::account, "keys.recovery_replaced");
  host_.record(events::recoveryKeyReplaced());
}

// Makes and stores the new key on the main thread, seals and sends it from the queue, and when no
// clear success comes back reads the service's copy to learn the outcome. An empty answer means
// the replacement is not known to have taken; `replacing_` then stays set. Example: the first
// attempt sends K, its answer is lost and the keys read fails too, so the answer is empty. The
// second attempt sends K again, not a new key, and whichever request arrived, the service's copy
// opens to K.
void AccountRecoveryKey::replaceRecoveryKey(std::function<void(KeyReplacement)> answer) {
  host_.queue().start<KeyReplacement>(
      [this]() -> KeyReplacement {
        struct Begun {
          base::UUID accountID;
          AccountKey key;
          RecoveryKey next;
        };
        auto begun = host_.queue().onMain([this]() -> std::optional<Begun> {
          auto key = model_.accountKey();
          // A stale password copy or a missing account key stops the replacement before a key is
          // made or stored.
          if (!model_.session() || model_.session()->passwordCopyStale || !key) return std::nullopt;
          // A repeated attempt of this run sends the key the first one may already have put there.
          if (!replacing_) replacing_ = host_.partEnvironment().account.makeRecoveryKey();
          // Kept before anything is sent, so that the next launch can settle a lost answer.
          host_.localItems().holdPendingRecoveryKey(*replacing_);
          // The mark makes restore hold this key back at the next launch; unmarked, it would be
          // shown as a first key although the service may never have received it.
          host_.localItems().markPendingKeyAsReplacement();
          return Begun{model_.session()->accountID, *key, *replacing_};
        });
        if (!begun) return {};

        auto split = KeyDerivation::recoverySplit(begun->next);
        // Two seals go out together, in opposite directions: the account key wrapped under a key
        // split from the new recovery key, and the recovery key sealed under the account key. The
        // second is what showRecoveryKey and holdsCopyOf open later.
        auto recoveryCopy = begun->key.wrap(split.recoveryUnlockingKey, begun->accountID, KeyCopyKind::recovery,
                                            std::nullopt, std::nullopt, AESGCM::randomNonce());
        auto recoveryKeyCopy = begun->key.sealRecoveryKey(begun->next, begun->accountID);
        std::optional<ServiceError> failure;
        // If either seal fails nothing is sent, but the look at the service's copy below still
        // runs, as an earlier attempt may have delivered this same key.
        if (recoveryCopy && recoveryKeyCopy) {
          NewRecoveryKey body{base::Bytes(split.recoverySecret.view().begin(), split.recoverySecret.view().end()),
                              *recoveryCopy, *recoveryKeyCopy};
          auto madeAt = model_.authorized(AccountCalls::replaceRecoveryKey(model_.service(), body));
          if (madeAt) {
            host_.queue().onMain([&] { replaced(begun->next, *madeAt); });
            return {begun->next};
          }
          failure = madeAt.error();
          (void)outcomeOf(*failure, host_.log());
        }

        // The request may or may not have reached the service: its copy says which.
        auto keys = model_.authorized(AccountCalls::keys(model_.service()));
        if (!keys) return {};
        bool took = holdsCopyOf(*keys, begun->key, begun->accountID, begun->next);
        host_.queue().onMain([&] {
          host_.note(*keys);
          // The keys answer may lack the date; this computer's present time then stands in for it.
          if (took) replaced(begun->next, keys->recoveryKeyMadeAt.value_or(model_.now()));
        });
        if (!took) return {};
        return {begun->next};
      },
      std::move(answer));
}

// Runs again each time the tab shows, so every step that finds nothing to do, or cannot reach the
// service, leaves the stored key as it is for a later call. A stored first key goes on to
// offerRecoveryKeyCopy; a stored replacement is shown or dropped by what the service's copy opens
// to.
void AccountRecoveryKey::settlePendingRecoveryKey(Finished finished) {
  host_.queue().start<bool>(
      [this] {
        struct Begun {
          RecoveryKey stored;
          bool replacement = false;
          base::UUID accountID;
          AccountKey key;
        };
        auto begun = host_.queue().onMain([this]() -> std::optional<Begun> {
          // An attempt of this run still owns the stored key and may send it again; settling now
          // could clear it below.
          if (replacing_) return std::nullopt;
          auto stored = host_.localItems().pendingRecoveryKey();
          if (!stored) return std::nullopt;
          auto key = model_.accountKey();
          if (!model_.session() || model_.session()->passwordCopyStale || !key) return std::nullopt;
          bool replacement = host_.localItems().pendingKeyIsReplacement();
          // The replacement is already on show, through replaced or an earlier settle, and waits
          // for the person.
          if (replacement && *pendingRecoveryKey_) return std::nullopt;
          // The first key, from sign-up: offered only when no copy the service reported exists.
          if (!replacement && copyReported_) return std::nullopt;
          return Begun{*stored, replacement, model_.session()->accountID, *key};
        });
        if (!begun) return false;
        if (!begun->replacement) {
          offerRecoveryKeyCopy(begun->stored, begun->key, begun->accountID);
          return true;
        }
        auto keys = model_.authorized(AccountCalls::keys(model_.service()));
        // No answer is no verdict: the stored key stays, so that a later call can settle it.
        if (!keys) return false;
        bool took = holdsCopyOf(*keys, begun->key, begun->accountID, begun->stored);
        host_.queue().onMain([&] {
          host_.note(*keys);
          if (took) {
            // Shown again only after the password is proved.
            pendingKeyReplacesOld_.set(true);
            pendingKeyNeedsProof_.set(true);
            pendingRecoveryKey_.set(begun->stored);
          } else {
            // The service's copy did not open to the stored key, so it is not shown as the
            // account's key and is dropped; the next settle finds nothing stored.
            host_.localItems().clearPendingRecoveryKey();
          }
        });
        return true;
      },
      [finished = std::move(finished)](bool) {
        if (finished) finished();
      });
}

// Reads the service's keys first and sends a copy only if none is held, so a copy already there is
// not replaced by this key. Each failure just returns and leaves the next offer to a later call.
void AccountRecoveryKey::offerRecoveryKeyCopy(const RecoveryKey& key, const AccountKey& accountKey,
                                              const base::UUID& accountID) {
  auto keys = model_.authorized(AccountCalls::keys(model_.service()));
  if (!keys) return;
  bool held = host_.queue().onMain([&] {
    host_.note(*keys);
    return keys->recoveryKeyCopy.has_value();
  });
  if (held) return;
  auto sealed = accountKey.sealRecoveryKey(key, accountID);
  if (!sealed) return;
  auto stored = model_.authorized(AccountCalls::storeRecoveryKeyCopy(model_.service(), *sealed));
  if (!stored) {
    (void)outcomeOf(stored.error(), host_.log());
    return;
  }
  host_.queue().onMain([&] {
    hasRecoveryKeyCopy_.set(true);
    copyReported_ = true;
    // The session is read afresh, since it may have ended while the service call ran; there is
    // then no list of copies to update.
    if (!model_.session()) return;
    auto next = *model_.session();
    // Keeps the list free of duplicates: a session that already names this kind is left alone and
    // not stored again.
    if (std::find(next.keyCopies.begin(), next.keyCopies.end(), KeyCopyKind::recoveryKey) != next.keyCopies.end())
      return;
    next.keyCopies.push_back(KeyCopyKind::recoveryKey);
    host_.storeAndSet(next);
  });
}

void AccountRecoveryKey::forget() {
  pendingRecoveryKey_.set(std::nullopt);
  pendingKeyReplacesOld_.set(false);
  pendingKeyNeedsProof_.set(false);
  replacing_.reset();
  recoveryKeyMadeAt_.set(std::nullopt);
  // None means not known, which differs from false, a service that reported no copy.
  hasRecoveryKeyCopy_.set(std::nullopt);
  // Left true, this would stop the offer of a copy for the next account signed in during this run.
  copyReported_ = false;
}

}  // namespace tallowmere
