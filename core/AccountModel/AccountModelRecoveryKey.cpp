// The recovery key: what the service holds of it, showing it from the service's copy, replacing
// it, and settling a replacement that a quit or a lost answer left open.
#include "core/AccountModel/AccountModel.hpp"
#include "core/Events/AccountEvents.hpp"
#include "core/Logging/LogCategories.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

// Whether a keys answer holds a recovery-key copy that opens to exactly `key`.
bool holdsCopyOf(const ServiceKeys& keys, const AccountKey& accountKey, const base::UUID& accountID,
                 const RecoveryKey& key) {
  // A copy being there proves little: while a replacement is open it may still be the old key's.
  // It is therefore opened with the account key and compared, and a copy that does not open counts
  // as not holding the key.
  if (!keys.recoveryKeyCopy) return false;
  auto opened = accountKey.openRecoveryKey(*keys.recoveryKeyCopy, accountID);
  return opened && *opened == key;
}

}  // namespace

// Asks the service only while a session is held, the state is open and no recovery key is pending.
// The finished callback gets no result and also runs when nothing was asked, so a caller must read
// the facts themselves.
void AccountModel::refreshRecoveryKeyFacts(Finished finished) {
  queue_.start<bool>(
      [this] {
        bool asks = queue_.onMain([this] { return *session_ && state_->isOpen() && !*pendingRecoveryKey_; });
        if (!asks) return false;
        auto keys = authorized(AccountCalls::keys(service_));
        queue_.onMain([&] {
          // The guess below leaves copyReported_ alone. settlePendingRecoveryKey goes by that flag
          // and not by hasRecoveryKeyCopy_, so a key from sign-up can still be offered after a
          // failed read.
          if (keys) {
            note(*keys);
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

// The key shown comes from the service's copy, opened here with the account key, not from the
// pending key kept on this computer. The answer noCopy is given only when the service replied and
// had none; no session, a failed request and a copy that will not open all answer unreachable.
void AccountModel::showRecoveryKey(Answer<ShownRecoveryKey> answer) {
  queue_.start<ShownRecoveryKey>(
      [this]() -> ShownRecoveryKey {
        using Case = ShownRecoveryKey::Case;
        struct Held {
          base::UUID accountID;
          AccountKey key;
        };
        // The ID and the key are taken in one step on the main thread, so they belong together
        // even if the session changes while the request is out.
        auto held = queue_.onMain([this]() -> std::optional<Held> {
          auto key = accountKey();
          if (!*session_ || !key) return std::nullopt;
          return Held{(*session_)->accountID, *key};
        });
        if (!held) return {Case::unreachable, std::nullopt};
        auto keys = authorized(AccountCalls::keys(service_));
        if (!keys) {
          (void)outcomeOf(keys.error(), log());
          return {Case::unreachable, std::nullopt};
        }
        queue_.onMain([&] { note(*keys); });
        if (!keys->recoveryKeyCopy) return {Case::noCopy, std::nullopt};
        auto opened = held->key.openRecoveryKey(*keys->recoveryKeyCopy, held->accountID);
        if (!opened) {
          log().error(LogCategories::account, "keys.recovery_copy_unopened");
          return {Case::unreachable, std::nullopt};
        }
        queue_.onMain([this] { record(events::recoveryKeyShown()); });
        return {Case::key, *opened};
      },
      std::move(answer));
}

// Must run on the main thread, as both calls in replaceRecoveryKey do. Clearing replacing_ lets
// the next replacement make a new key instead of sending this one again. No proof is asked, unlike
// in settlePendingRecoveryKey, because this run has just made the key. The key held in local_ is
// not cleared here.
void AccountModel::replaced(const RecoveryKey& key, std::chrono::system_clock::time_point madeAt) {
  replacing_.reset();
  pendingKeyNeedsProof_.set(false);
  pendingRecoveryKey_.set(key);
  pendingKeyReplacesOld_.set(true);
  recoveryKeyMadeAt_.set(madeAt);
  hasRecoveryKeyCopy_.set(true);
  copyReported_ = true;
  log().info(LogCategories::account, "keys.recovery_replaced");
  record(events::recoveryKeyReplaced());
}

// Stores the new key on this computer, sends it, and on any failure asks the service which key it
// holds. An empty answer means the replacement is not known to have happened; replacing_ and the
// stored key then stay, so another attempt sends the same key.
void AccountModel::replaceRecoveryKey(Answer<KeyReplacement> answer) {
  queue_.start<KeyReplacement>(
      [this]() -> KeyReplacement {
        struct Begun {
          base::UUID accountID;
          AccountKey key;
          RecoveryKey next;
        };
        auto begun = queue_.onMain([this]() -> std::optional<Begun> {
          auto key = accountKey();
          if (!*session_ || (*session_)->passwordCopyStale || !key) return std::nullopt;
          // A repeated attempt of this run sends the key the first one may already have put there.
          if (!replacing_) replacing_ = environment_.makeRecoveryKey();
          // Kept before anything is sent, so that the next launch can settle a lost answer.
          local_.holdPendingRecoveryKey(*replacing_);
          // Without this mark settlePendingRecoveryKey would take the key for the first one from
          // sign-up and offer it, instead of asking the service whether it took.
          local_.markPendingKeyAsReplacement();
          return Begun{(*session_)->accountID, *key, *replacing_};
        });
        if (!begun) return {};

        auto split = KeyDerivation::recoverySplit(begun->next);
        // The two copies work in opposite directions. This one is the account key wrapped under
        // the recovery key, which recover opens; the next is the recovery key sealed under the
        // account key, which showRecoveryKey opens.
        auto recoveryCopy = begun->key.wrap(split.recoveryUnlockingKey, begun->accountID, KeyCopyKind::recovery,
                                            std::nullopt, std::nullopt, AESGCM::randomNonce());
        auto recoveryKeyCopy = begun->key.sealRecoveryKey(begun->next, begun->accountID);
        std::optional<ServiceError> failure;
        // If either copy cannot be made nothing is sent, yet the check below still runs, because
        // an earlier attempt may have put this same key in place.
        if (recoveryCopy && recoveryKeyCopy) {
          NewRecoveryKey body{base::Bytes(split.recoverySecret.view().begin(), split.recoverySecret.view().end()),
                              *recoveryCopy, *recoveryKeyCopy};
          auto madeAt = authorized(AccountCalls::replaceRecoveryKey(service_, body));
          if (madeAt) {
            queue_.onMain([&] { replaced(begun->next, *madeAt); });
            return {begun->next};
          }
          failure = madeAt.error();
          (void)outcomeOf(*failure, log());
        }

        // The request may or may not have reached the service: its copy says which.
        auto keys = authorized(AccountCalls::keys(service_));
        if (!keys) return {};
        bool took = holdsCopyOf(*keys, begun->key, begun->accountID, begun->next);
        queue_.onMain([&] {
          note(*keys);
          // Say the request took effect but its answer was lost: the copy opens to the key just
          // sent, and the replacement counts as done. The service's own time is used, and this
          // computer's clock only when the answer has none.
          if (took) replaced(begun->next, keys->recoveryKeyMadeAt.value_or(now()));
        });
        if (!took) return {};
        return {begun->next};
      },
      std::move(answer));
}

// A key from sign-up is simply offered to the service, while a replacement is first compared with
// what the service holds. The finished callback runs even when there is nothing to settle.
void AccountModel::settlePendingRecoveryKey(Finished finished) {
  queue_.start<bool>(
      [this] {
        struct Begun {
          RecoveryKey stored;
          bool replacement = false;
          base::UUID accountID;
          AccountKey key;
        };
        auto begun = queue_.onMain([this]() -> std::optional<Begun> {
          // A replacement begun in this run keeps its key in replacing_ until it succeeds.
          // Settling now could clear the stored key that a repeated attempt still relies on.
          if (replacing_) return std::nullopt;
          auto stored = local_.pendingRecoveryKey();
          if (!stored) return std::nullopt;
          auto key = accountKey();
          if (!*session_ || (*session_)->passwordCopyStale || !key) return std::nullopt;
          bool replacement = local_.pendingKeyIsReplacement();
          if (replacement && *pendingRecoveryKey_) return std::nullopt;
          // The first key, from sign-up: offered only when no copy the service reported exists.
          if (!replacement && copyReported_) return std::nullopt;
          return Begun{*stored, replacement, (*session_)->accountID, *key};
        });
        if (!begun) return false;
        if (!begun->replacement) {
          offerRecoveryKeyCopy(begun->stored, begun->key, begun->accountID);
          return true;
        }
        auto keys = authorized(AccountCalls::keys(service_));
        // With no answer the stored key stays, so a later call can still settle it.
        if (!keys) return false;
        bool took = holdsCopyOf(*keys, begun->key, begun->accountID, begun->stored);
        queue_.onMain([&] {
          note(*keys);
          if (took) {
            // Shown again only after the password is proved.
            pendingKeyReplacesOld_.set(true);
            pendingKeyNeedsProof_.set(true);
            pendingRecoveryKey_.set(begun->stored);
          } else {
            // The service answered and does not hold this key, so the replacement never took
            // effect. Left here, the key would be checked again at each later settlement.
            local_.clearPendingRecoveryKey();
          }
        });
        return true;
      },
      [finished = std::move(finished)](bool) {
        if (finished) finished();
      });
}

}  // namespace tallowmere
