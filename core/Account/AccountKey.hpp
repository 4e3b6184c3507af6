#pragma once

#include <expected>
#include <optional>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Account/AESGCM.hpp"
#include "core/Account/KeyCopy.hpp"
#include "core/Account/KeyCopyRefused.hpp"
#include "core/Account/RecoveryKey.hpp"
#include "core/Account/SealedBytes.hpp"
#include "core/Account/SymmetricKey.hpp"

namespace tallowmere {

// The one 256-bit key of an account. Every synced object, recording file and deletion proof is
// sealed under it; it leaves this computer only sealed, as the copies below. Every seal binds the
// account's identifier and the purpose, so no copy opens for another account or as another kind.
struct AccountKey {
  SymmetricKey key;

  static AccountKey make() { return {SymmetricKey::make()}; }
  // None unless exactly 32 bytes are given.
  static std::optional<AccountKey> fromBytes(base::ByteView bytes);
  base::ByteView bytes() const { return key.view(); }

  // "tallowmere/key-copy/v1|<account>|<kind word>".
  static base::Bytes copyAAD(const base::UUID& accountID, KeyCopyKind kind);

  // This key sealed under an unlocking key, recording the costs and salt it was stretched with.
  [[nodiscard]] std::expected<KeyCopy, SealingFailure> wrap(const SymmetricKey& unlockingKey,
                                                            const base::UUID& accountID, KeyCopyKind kind,
                                                            std::optional<KDFParameters> kdf,
                                                            std::optional<base::Bytes> salt,
                                                            const AESGCM::Nonce& nonce) const;
  // Only a copy of exactly 48 bytes is tried.
  [[nodiscard]] static std::expected<AccountKey, KeyCopyRefused> unwrap(const KeyCopy& copy,
                                                                        const SymmetricKey& unlockingKey,
                                                                        const base::UUID& accountID, KeyCopyKind kind);

  // The recovery key sealed under this key with a fresh nonce: 36 bytes of ciphertext and tag.
  [[nodiscard]] std::expected<SealedBytes, SealingFailure> sealRecoveryKey(const RecoveryKey& recoveryKey,
                                                                           const base::UUID& accountID) const;
  [[nodiscard]] std::expected<RecoveryKey, KeyCopyRefused> openRecoveryKey(const SealedBytes& sealed,
                                                                           const base::UUID& accountID) const;

  bool operator==(const AccountKey&) const = default;
};

}  // namespace tallowmere
