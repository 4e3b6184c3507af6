/*
 * Keeps the account's entries in the secret store, turning them to and from bytes on the way.
 * Reads share one helper that folds a failed read and an absent entry into nothing, and the typed
 * readers then decode what is left. The object caches no entry, so calls go to the store, and
 * entries that belong together are handled one after the other, not as one step.
 */
#include "core/Account/AccountLocalItems.hpp"

#include "core/Account/LowerIDText.hpp"
#include "core/Secrets/SecretStore.hpp"

namespace tallowmere {

namespace {
std::optional<base::Bytes> readAccountItem(SecretStore& secrets, SecretAccount account) {
  auto read = secrets.read(account);
  // The outer layer says whether the store answered, the inner one whether the item exists;
  // `**read` below strips both.
  if (!read || !*read) return std::nullopt;
  return std::move(**read);
}
}  // namespace

// Only `store` looks at what the secret store answered; the other writes and removals are
// best-effort by design, and a failed one shows up later as a missing or stale item.
std::optional<AccountSession> AccountLocalItems::session() const {
  auto bytes = readAccountItem(*secrets_, SecretAccount::accountSession);
  if (!bytes) return std::nullopt;
  return AccountSession::decoded(base::textOf(*bytes));
}

bool AccountLocalItems::store(const AccountSession& session) const { return write(session).has_value(); }

SecretResult<void> AccountLocalItems::write(const AccountSession& session) const {
  auto document = session.encoded(userID_);
  // An encoding failure returns before the store is touched, so the session kept there stays as it
  // was.
  if (!document) return std::unexpected(SecretFailure{SecretFailure::failed});
  return secrets_->write(base::bytesOf(*document), SecretAccount::accountSession);
}

void AccountLocalItems::removeSession() const {
  (void)secrets_->remove(SecretAccount::accountSession);
  (void)secrets_->remove(SecretAccount::accountKeyMark);
}

std::optional<RecoveryKey> AccountLocalItems::pendingRecoveryKey() const {
  auto bytes = readAccountItem(*secrets_, SecretAccount::recoveryKeyPending);
  if (!bytes) return std::nullopt;
  return RecoveryKey::fromBytes(*bytes);
}

void AccountLocalItems::holdPendingRecoveryKey(const RecoveryKey& key) const {
  (void)secrets_->write(key.bytes(), SecretAccount::recoveryKeyPending);
}

// The flag only has meaning beside a pending key, so the two go together.
void AccountLocalItems::clearPendingRecoveryKey() const {
  (void)secrets_->remove(SecretAccount::recoveryKeyPending);
  (void)secrets_->remove(SecretAccount::recoveryKeyReplacing);
}

void AccountLocalItems::markPendingKeyAsReplacement() const {
  // The value must not be empty, since `pendingKeyIsReplacement` takes an empty item for no flag.
  const std::uint8_t replacing[] = {0x01};
  (void)secrets_->write(replacing, SecretAccount::recoveryKeyReplacing);
}

bool AccountLocalItems::pendingKeyIsReplacement() const {
  auto bytes = readAccountItem(*secrets_, SecretAccount::recoveryKeyReplacing);
  // The byte itself is not compared: 0x01 counts as set, and so would 0x00.
  return bytes && !bytes->empty();
}

void AccountLocalItems::markKey(const base::UUID& accountID) const {
  (void)secrets_->write(base::bytesOf(lowerIDText(accountID)), SecretAccount::accountKeyMark);
}

std::optional<base::UUID> AccountLocalItems::keyMark() const {
  auto bytes = readAccountItem(*secrets_, SecretAccount::accountKeyMark);
  if (!bytes) return std::nullopt;
  // Bytes that are not UTF-8 cannot spell an identifier either: fromText takes only hex and hyphens.
  return base::UUID::fromText(base::textOf(*bytes));
}

std::optional<base::Bytes> AccountLocalItems::keptDevices() const {
  return readAccountItem(*secrets_, SecretAccount::accountDevices);
}

void AccountLocalItems::keepDevices(base::ByteView document) const {
  (void)secrets_->write(document, SecretAccount::accountDevices);
}

// An item added to this class must be listed here too, or it would outlive the account. A failed
// removal does not stop the ones after it.
void AccountLocalItems::removeAll() const {
  for (auto account : {SecretAccount::accountSession, SecretAccount::accountKeyMark, SecretAccount::recoveryKeyPending,
                       SecretAccount::recoveryKeyReplacing, SecretAccount::accountDevices})
    (void)secrets_->remove(account);
}

}  // namespace tallowmere
