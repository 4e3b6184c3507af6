#include "core/Account/AccountKey.hpp"

#include "core/Account/LowerIDText.hpp"

namespace tallowmere {

namespace {

constexpr std::size_t keyCopyCount = SymmetricKey::byteCount + AESGCM::tagCount;
constexpr std::size_t recoveryCopyCount = RecoveryKey::byteCount + AESGCM::tagCount;

base::Bytes recoveryKeyAAD(const base::UUID& accountID) {
  return base::bytesOf("tallowmere/recovery-key/v1|" + lowerIDText(accountID));
}

// Opens `sealed` when its ciphertext-and-tag is exactly `count` bytes long.
std::optional<base::Bytes> openSealedOfLength(base::ByteView ciphertext, base::ByteView nonce, std::size_t count,
                                              const SymmetricKey& key, base::ByteView associatedData) {
  if (ciphertext.size() != count) return std::nullopt;
  const auto body = ciphertext.size() - AESGCM::tagCount;
  base::Bytes plaintext;
  if (!AESGCM::openAppending(key.view(), nonce, associatedData, ciphertext.first(body), ciphertext.subspan(body),
                             plaintext))
    return std::nullopt;
  return plaintext;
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
  auto opened = openSealedOfLength(copy.ciphertext, copy.nonce, keyCopyCount, unlockingKey, copyAAD(accountID, kind));
  auto key = opened ? fromBytes(*opened) : std::nullopt;
  if (!key) return std::unexpected(KeyCopyRefused{});
  return *key;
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
  auto opened = openSealedOfLength(sealed.ciphertext, sealed.nonce, recoveryCopyCount, key, recoveryKeyAAD(accountID));
  auto recoveryKey = opened ? RecoveryKey::fromBytes(*opened) : std::nullopt;
  if (!recoveryKey) return std::unexpected(KeyCopyRefused{});
  return *recoveryKey;
}

}  // namespace tallowmere
