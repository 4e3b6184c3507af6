#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <utility>

#include "base/Bytes.hpp"

namespace marlowgate::ed25519 {

// Ed25519 (RFC 8032) over raw 32-byte keys and 64-byte signatures, as the signed configuration
// and the update feed carry them.
inline constexpr std::size_t publicKeySize = 32;
inline constexpr std::size_t privateKeySize = 32;
inline constexpr std::size_t signatureSize = 64;

// False for a key that is not 32 bytes or is no point of the curve, a signature that is not
// 64 bytes, and a signature that does not verify.
bool verify(base::ByteView publicKey, base::ByteView message, base::ByteView signature);

// A public key read once for many verifications: reading the raw key into the library's own object
// and setting up a verification for it cost about as much as verifying 10 KB. Copies share that
// object; any thread may verify with it, one verification at a time.
class PublicKey {
 public:
  // None for a key that is not 32 bytes; a key that is no point of the curve verifies nothing.
  static std::optional<PublicKey> from(base::ByteView raw);
  // As `ed25519::verify` with this key.
  bool verify(base::ByteView message, base::ByteView signature) const;

 private:
  struct Object;
  explicit PublicKey(std::shared_ptr<Object> object) : object_(std::move(object)) {}
  std::shared_ptr<Object> object_;
};

// For the service double and tests, which sign what the application verifies.
// Nothing for a private key that is not 32 bytes.
std::optional<base::Bytes> sign(base::ByteView privateKey, base::ByteView message);
std::optional<base::Bytes> publicKeyOf(base::ByteView privateKey);

}  // namespace marlowgate::ed25519
