#pragma once

#include <optional>

#include "base/Bytes.hpp"
#include "core/Account/SymmetricKey.hpp"

namespace tallowmere {

// A Curve25519 key-agreement private key (X25519, RFC 7748); public keys travel as their 32 raw
// bytes. The private bytes never leave the value and are wiped with it.
class X25519Key {
  // Known keys for tests (core/Account/tests/X25519KeyProbe.hpp).
  friend class X25519KeyProbe;

 public:
  static constexpr std::size_t byteCount = 32;

  // A new key from the system's random source.
  static X25519Key make();

  X25519Key(const X25519Key&) = default;
  X25519Key& operator=(const X25519Key&) = default;
  ~X25519Key();

  base::Bytes publicKey() const;
  // The 32-byte shared secret with a peer's raw public key; none when the key is not 32 bytes or
  // the agreement fails (the all-zero result of a low-order point included).
  std::optional<SymmetricKey> sharedSecret(base::ByteView peerPublicKey) const;

 private:
  // The key of 32 given bytes; none for any other length.
  static std::optional<X25519Key> fromPrivateBytes(base::ByteView bytes);
  explicit X25519Key(SymmetricKey privateBytes) : private_(privateBytes) {}
  SymmetricKey private_;
};

}  // namespace tallowmere
