// The recovery key: what the service holds of it, showing it from the service's copy, replacing
// it, and settling a replacement that a quit or a lost answer left open.
#include "core/AccountModel/AccountRecoveryKey.hpp"

#include <algorithm>

#include "core/AccountModel/AccountModel.hpp"
#include "core/Events/AccountEvents.hpp"
#include "core/Logging/LogCategories.hpp"
#include "packages/logging/Log.hpp"

namespace tallowmere {

namespace {

// Whether a keys answer holds a recovery-key copy that opens to exactly `key`.
bool holdsCopyOf(const ServiceKeys& keys, const AccountKey& accountKey, const base::UUID& accountID,
                 const RecoveryKey& key) {
  if (!keys.recoveryKeyCopy) return false;
  auto opened = accountKey.openRecoveryKey(*keys.recoveryKeyCopy, accountID);
  return opened && *opened == key;
}

}  // namespace

AccountRecoveryKey::AccountRecoveryKey(AccountModel& model)
    : model_(model),
      pendingRecoveryKey_(model.notifier_),
      pendingKeyReplacesOld_(model.notifier_, false),
      pendingKeyNeedsProof_(model.notifier_, false),
      recoveryKeyMadeAt_(model.notifier_),
      hasRecoveryKeyCopy_(model.notifier_) {}

void AccountRecoveryKey::confirmRecoveryKeyKept() {
  // Only a copy the service itself reported stops the offer: a guess after a failed read does not.
  if (!copyReported_ && *pendingRecoveryKey_ && *model_.session_) {
    if (auto key = model_.accountKey()) {
      model_.queue_.start(
          [this, pending = **pendingRecoveryKey_, key = *key, accountID = (*model_.session_)->accountID] {
            offerRecoveryKeyCopy(pending, key, accountID);
          });
    }
  }
  model_.local_.clearPendingRecoveryKey();
  pendingRecoveryKey_.set(std::nullopt);
  pendingKeyReplacesOld_.set(false);
  pendingKeyNeedsProof_.set(false);
  if (*model_.session_) {
    auto next = **model_.session_;
    next.recoveryKeyGivenAt = marlowgate::Timestamp::inLocalZone(model_.now());
    model_.storeAndSet(next);
  }
}

void AccountRecoveryKey::refreshRecoveryKeyFacts(Finished finished) {
  model_.queue_.start<bool>(
      [this] {
        bool asks = model_.queue_.onMain(
            [this] { return *model_.session_ && model_.state_->isOpen() && !*pendingRecoveryKey_; });
        if (!asks) return false;
        auto keys = model_.authorized(AccountCalls::keys(model_.service_));
        model_.queue_.onMain([&] {
          if (keys) {
            model_.note(*keys);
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
  model_.queue_.start<ShownRecoveryKey>(
      [this]() -> ShownRecoveryKey {
        using Case = ShownRecoveryKey::Case;
        struct Held {
          base::UUID accountID;
          AccountKey key;
        };
        auto held = model_.queue_.onMain([this]() -> std::optional<Held> {
          auto key = model_.accountKey();
          if (!*model_.session_ || !key) return std::nullopt;
          return Held{(*model_.session_)->accountID, *key};
        });
        if (!held) return {Case::unreachable, std::nullopt};
        auto keys = model_.authorized(AccountCalls::keys(model_.service_));
        if (!keys) {
          (void)outcomeOf(keys.error(), model_.log());
          return {Case::unreachable, std::nullopt};
        }
        model_.queue_.onMain([&] { model_.note(*keys); });
        if (!keys->recoveryKeyCopy) return {Case::noCopy, std::nullopt};
        auto opened = held->key.openRecoveryKey(*keys->recoveryKeyCopy, held->accountID);
        if (!opened) {
          model_.log().error(LogCategories::account, "keys.recovery_copy_unopened");
          return {Case::unreachable, std::nullopt};
        }
        model_.queue_.onMain([this] { model_.record(events::recoveryKeyShown()); });
        return {Case::key, *opened};
      },
      std::move(answer));
}

void AccountRecoveryKey::replaced(const RecoveryKey& key, std::chrono::system_clock::time_point madeAt) {
  replacing_.reset();
  pendingKeyNeedsProof_.set(false);
  pendingRecoveryKey_.set(key);
  pendingKeyReplacesOld_.set(true);
  recoveryKeyMadeAt_.set(madeAt);
  hasRecoveryKeyCopy_.set(true);
  copyReported_ = true;
  model_.log().info(LogCategories::account, "keys.recovery_replaced");
  model_.record(events::recoveryKeyReplaced());
}

void AccountRecoveryKey::replaceRecoveryKey(std::function<void(KeyReplacement)> answer) {
  model_.queue_.start<KeyReplacement>(
      [this]() -> KeyReplacement {
        struct Begun {
          base::UUID accountID;
          AccountKey key;
          RecoveryKey next;
        };
        auto begun = model_.queue_.onMain([this]() -> std::optional<Begun> {
          auto key = model_.accountKey();
          if (!*model_.session_ || (*model_.session_)->passwordCopyStale || !key) return std::nullopt;
          // A repeated attempt of this run sends the key the first one may already have put there.
          if (!replacing_) replacing_ = model_.environment_.account.makeRecoveryKey();
          // Kept before anything is sent, so that the next launch can settle a lost answer.
          model_.local_.holdPendingRecoveryKey(*replacing_);
          model_.local_.markPendingKeyAsReplacement();
          return Begun{(*model_.session_)->accountID, *key, *replacing_};
        });
        if (!begun) return {};

        auto split = KeyDerivation::recoverySplit(begun->next);
        auto recoveryCopy = begun->key.wrap(split.recoveryUnlockingKey, begun->accountID, KeyCopyKind::recovery,
                                            std::nullopt, std::nullopt, AESGCM::randomNonce());
        auto recoveryKeyCopy = begun->key.sealRecoveryKey(begun->next, begun->accountID);
        std::optional<ServiceError> failure;
        if (recoveryCopy && recoveryKeyCopy) {
          NewRecoveryKey body{base::Bytes(split.recoverySecret.view().begin(), split.recoverySecret.view().end()),
                              *recoveryCopy, *recoveryKeyCopy};
          auto madeAt = model_.authorized(AccountCalls::replaceRecoveryKey(model_.service_, body));
          if (madeAt) {
            model_.queue_.onMain([&] { replaced(begun->next, *madeAt); });
            return {begun->next};
          }
          failure = madeAt.error();
          (void)outcomeOf(*failure, model_.log());
        }

        // The request may or may not have reached the service: its copy says which.
        auto keys = model_.authorized(AccountCalls::keys(model_.service_));
        if (!keys) return {};
        bool took = holdsCopyOf(*keys, begun->key, begun->accountID, begun->next);
        model_.queue_.onMain([&] {
          model_.note(*keys);
          if (took) replaced(begun->next, keys->recoveryKeyMadeAt.value_or(model_.now()));
        });
        if (!took) return {};
        return {begun->next};
      },
      std::move(answer));
}

void AccountRecoveryKey::settlePendingRecoveryKey(Finished finished) {
  model_.queue_.start<bool>(
      [this] {
        struct Begun {
          RecoveryKey stored;
          bool replacement = false;
          base::UUID accountID;
          AccountKey key;
        };
        auto begun = model_.queue_.onMain([this]() -> std::optional<Begun> {
          if (replacing_) return std::nullopt;
          auto stored = model_.local_.pendingRecoveryKey();
          if (!stored) return std::nullopt;
          auto key = model_.accountKey();
          if (!*model_.session_ || (*model_.session_)->passwordCopyStale || !key) return std::nullopt;
          bool replacement = model_.local_.pendingKeyIsReplacement();
          if (replacement && *pendingRecoveryKey_) return std::nullopt;
          // The first key, from sign-up: offered only when no copy the service reported exists.
          if (!replacement && copyReported_) return std::nullopt;
          return Begun{*stored, replacement, (*model_.session_)->accountID, *key};
        });
        if (!begun) return false;
        if (!begun->replacement) {
          offerRecoveryKeyCopy(begun->stored, begun->key, begun->accountID);
          return true;
        }
        auto keys = model_.authorized(AccountCalls::keys(model_.service_));
        if (!keys) return false;
        bool took = holdsCopyOf(*keys, begun->key, begun->accountID, begun->stored);
        model_.queue_.onMain([&] {
          model_.note(*keys);
          if (took) {
            // Shown again only after the password is proved.
            pendingKeyReplacesOld_.set(true);
            pendingKeyNeedsProof_.set(true);
            pendingRecoveryKey_.set(begun->stored);
          } else {
            model_.local_.clearPendingRecoveryKey();
          }
        });
        return true;
      },
      [finished = std::move(finished)](bool) {
        if (finished) finished();
      });
}

void AccountRecoveryKey::offerRecoveryKeyCopy(const RecoveryKey& key, const AccountKey& accountKey,
                                              const base::UUID& accountID) {
  auto keys = model_.authorized(AccountCalls::keys(model_.service_));
  if (!keys) return;
  bool held = model_.queue_.onMain([&] {
    model_.note(*keys);
    return keys->recoveryKeyCopy.has_value();
  });
  if (held) return;
  auto sealed = accountKey.sealRecoveryKey(key, accountID);
  if (!sealed) return;
  auto stored = model_.authorized(AccountCalls::storeRecoveryKeyCopy(model_.service_, *sealed));
  if (!stored) {
    (void)outcomeOf(stored.error(), model_.log());
    return;
  }
  model_.queue_.onMain([&] {
    hasRecoveryKeyCopy_.set(true);
    copyReported_ = true;
    if (!*model_.session_) return;
    auto next = **model_.session_;
    if (std::find(next.keyCopies.begin(), next.keyCopies.end(), KeyCopyKind::recoveryKey) != next.keyCopies.end())
      return;
    next.keyCopies.push_back(KeyCopyKind::recoveryKey);
    model_.storeAndSet(next);
  });
}

void AccountRecoveryKey::forget() {
  pendingRecoveryKey_.set(std::nullopt);
  pendingKeyReplacesOld_.set(false);
  pendingKeyNeedsProof_.set(false);
  replacing_.reset();
  recoveryKeyMadeAt_.set(std::nullopt);
  hasRecoveryKeyCopy_.set(std::nullopt);
  copyReported_ = false;
}

}  // namespace tallowmere
