#pragma once

#include <array>
#include <cstdint>
#include <expected>
#include <optional>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Account/AESGCM.hpp"
#include "core/Account/KeyCopyRefused.hpp"
#include "core/Account/SealedBytes.hpp"

namespace tallowmere {

struct AccountKey;

// The account's P-256 key-agreement pair for sharing. The private half is kept as its 32-byte
// scalar (written with leading zeros, so one key in 256 does not lose a byte) and leaves this
// computer only sealed under the account key; the public half is published as the 65-byte
// uncompressed point. Every copy wipes its private half when it goes.
class ShareKeyPair {
 public:
  static constexpr std::size_t privateKeyCount = 32;
  static constexpr std::size_t publicKeyCount = 65;

  ShareKeyPair(const ShareKeyPair&) = default;
  ShareKeyPair& operator=(const ShareKeyPair&) = default;
  ~ShareKeyPair();

  static ShareKeyPair make();
  // None unless the bytes are a valid P-256 scalar (32 bytes, from 1 to the group order less one);
  // the public key is computed from it.
  static std::optional<ShareKeyPair> fromPrivateKey(base::ByteView scalar);

  base::ByteView privateKey() const { return privateKey_; }
  base::ByteView publicKey() const { return publicKey_; }

  // The scalar sealed under the account key with a fresh nonce: 48 bytes of ciphertext and tag.
  [[nodiscard]] std::expected<SealedBytes, SealingFailure> sealPrivateKey(const AccountKey& accountKey,
                                                                          const base::UUID& accountID) const;
  // Any ciphertext of 17 bytes or more is tried; the opened bytes must be a valid scalar.
  [[nodiscard]] static std::expected<ShareKeyPair, KeyCopyRefused> open(const SealedBytes& sealed,
                                                                        const AccountKey& accountKey,
                                                                        const base::UUID& accountID);

  bool operator==(const ShareKeyPair&) const = default;

 private:
  ShareKeyPair() = default;
  std::array<std::uint8_t, privateKeyCount> privateKey_{};
  std::array<std::uint8_t, publicKeyCount> publicKey_{};
};

}  // namespace tallowmere
