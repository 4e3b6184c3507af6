/*
 * Seals and opens two kinds of key with AES-GCM: the account key under an unlocking key, and the
 * recovery key under the account key. Sealing binds a purpose text with the account identifier as
 * associated data, and opening rebuilds the same text, so another account or kind fails
 * authentication. Both opening paths go through `openSealedInto`, and a failure there becomes
 * `KeyCopyRefused`.
 */
#include "core/Account/AccountKey.hpp"

#include "core/Account/LowerIDText.hpp"

namespace tallowmere {

namespace {

// This text is authenticated but not stored in the box; changing it would make recovery keys that
// are already sealed impossible to open.
base::Bytes recoveryKeyAAD(const base::UUID& accountID) {
  return base::bytesOf("tallowmere/recovery-key/v1|" + lowerIDText(accountID));
}

// Opens a sealed key straight into `out` when its ciphertext-and-tag is exactly as long as the key
// and its tag.
bool openSealedInto(base::ByteView ciphertext, base::ByteView nonce, const SymmetricKey& key,
                    base::ByteView associatedData, std::span<std::uint8_t> out) {
  // A 32-byte key needs 48 bytes here and the 20-byte recovery key needs 36. Checking first also
  // keeps `first` and `subspan` below in range.
  if (ciphertext.size() != out.size() + AESGCM::tagCount) return false;
  return AESGCM::openInto(key.view(), nonce, associatedData, ciphertext.first(out.size()),
                          ciphertext.subspan(out.size()), out);
}

}  // namespace

std::optional<AccountKey> AccountKey::fromBytes(base::ByteView bytes) {
  auto key = SymmetricKey::fromBytes(bytes);
  if (!key) return std::nullopt;
  return AccountKey{*key};
}

base::Bytes AccountKey::copyAAD(const base::UUID& accountID, KeyCopyKind kind) {
  return base::bytesOf("tallowmere/key-copy/v1|" + lowerIDText(accountID) + "|" + std::string(base::toText(kind)));
}

// The nonce comes from the caller and must not be used twice with one unlocking key, as GCM
// requires. The costs and salt are only recorded; no stretching happens here.
std::expected<KeyCopy, SealingFailure> AccountKey::wrap(const SymmetricKey& unlockingKey, const base::UUID& accountID,
                                                        KeyCopyKind kind, std::optional<KDFParameters> kdf,
                                                        std::optional<base::Bytes> salt,
                                                        const AESGCM::Nonce& nonce) const {
  KeyCopy copy;
  auto sealed = AESGCM::sealAppending(unlockingKey.view(), nonce, copyAAD(accountID, kind), bytes(), copy.ciphertext);
  if (!sealed) return std::unexpected(sealed.error());
  copy.nonce.assign(nonce.begin(), nonce.end());
  copy.kdf = std::move(kdf);
  copy.salt = std::move(salt);
  return copy;
}

std::expected<AccountKey, KeyCopyRefused> AccountKey::unwrap(const KeyCopy& copy, const SymmetricKey& unlockingKey,
                                                             const base::UUID& accountID, KeyCopyKind kind) {
  AccountKey opened;
  // A wrong unlocking key, account, kind or length ends in the same refusal, so the caller cannot
  // tell them apart.
  if (!openSealedInto(copy.ciphertext, copy.nonce, unlockingKey, copyAAD(accountID, kind), opened.key.bytes))
    return std::unexpected(KeyCopyRefused{});
  return opened;
}

std::expected<SealedBytes, SealingFailure> AccountKey::sealRecoveryKey(const RecoveryKey& recoveryKey,
                                                                       const base::UUID& accountID) const {
  auto nonce = AESGCM::randomNonce();
  SealedBytes sealed;
  auto done =
      AESGCM::sealAppending(key.view(), nonce, recoveryKeyAAD(accountID), recoveryKey.bytes(), sealed.ciphertext);
  if (!done) return std::unexpected(done.error());
  sealed.nonce.assign(nonce.begin(), nonce.end());
  return sealed;
}

std::expected<RecoveryKey, KeyCopyRefused> AccountKey::openRecoveryKey(const SealedBytes& sealed,
                                                                       const base::UUID& accountID) const {
  // The lambda opens the box in the span that `filledBy` hands it, so this method keeps no
  // plaintext buffer of its own.
  auto opened = RecoveryKey::filledBy([&](std::span<std::uint8_t> bytes) {
    return openSealedInto(sealed.ciphertext, sealed.nonce, key, recoveryKeyAAD(accountID), bytes);
  });
  if (!opened) return std::unexpected(KeyCopyRefused{});
  return std::move(*opened);
}

}  // namespace tallowmere
