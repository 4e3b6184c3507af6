#pragma once

#include <memory>
#include <optional>

#include "base/UUID.hpp"
#include "core/Account/AccountSession.hpp"
#include "core/Account/RecoveryKey.hpp"
#include "core/Secrets/SecretStore.hpp"

namespace tallowmere {

// The account's small items in the secret store: the session document, the mark naming whose
// account key this computer holds, a recovery key made but not yet confirmed as kept, the flag
// that such a key replaces an older one, and the account's devices as last read. Nothing here reports a failure: an
// item that cannot be read is treated as missing (and left in place), and only `store` says whether it wrote.
class AccountLocalItems {
 public:
  AccountLocalItems(std::shared_ptr<SecretStore> secrets, base::UUID userID)
      : secrets_(std::move(secrets)), userID_(userID) {}

  std::optional<AccountSession> session() const;
  // True exactly when the document was written.
  bool store(const AccountSession& session) const;
  // `store`, with the secret store's failure (a session that does not encode fails as `failed`).
  SecretResult<void> write(const AccountSession& session) const;
  // The session, then the key mark.
  void removeSession() const;

  std::optional<RecoveryKey> pendingRecoveryKey() const;
  void holdPendingRecoveryKey(const RecoveryKey& key) const;
  // The pending key, then its replacing flag.
  void clearPendingRecoveryKey() const;
  void markPendingKeyAsReplacement() const;
  // True when the flag reads with any value of at least one byte.
  bool pendingKeyIsReplacement() const;

  // Written as the lower-case identifier text.
  void markKey(const base::UUID& accountID) const;
  std::optional<base::UUID> keyMark() const;

  // The devices document as the account model wrote it (core/AccountModel/KeptDevices).
  std::optional<base::Bytes> keptDevices() const;
  void keepDevices(base::ByteView document) const;

  // Every item, the session first.
  void removeAll() const;

 private:
  std::shared_ptr<SecretStore> secrets_;
  base::UUID userID_;
};

}  // namespace tallowmere
