/*
 * Wraps OpenSSL's X25519 around a private key kept as 32 raw bytes. publicKey gives the half to
 * send, and sharedSecret combines the private half with a peer's public one, so both ends reach
 * the same 32 bytes. OpenSSL key objects are built anew for each call and freed at its end.
 */
#include "core/Account/X25519Key.hpp"

#include <openssl/crypto.h>
#include <openssl/evp.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace tallowmere {

namespace {

struct X25519KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
using X25519Handle = std::unique_ptr<EVP_PKEY, X25519KeyFree>;

// Answers an empty handle on failure, so both callers test it before use.
X25519Handle x25519Private(const SymmetricKey& bytes) {
  return X25519Handle(EVP_PKEY_new_raw_private_key(EVP_PKEY_X25519, nullptr, bytes.bytes.data(), bytes.bytes.size()));
}

}  // namespace

X25519Key X25519Key::make() { return X25519Key(SymmetricKey::make()); }

std::optional<X25519Key> X25519Key::fromPrivateBytes(base::ByteView bytes) {
  auto key = SymmetricKey::fromBytes(bytes);
  if (!key) return std::nullopt;
  return X25519Key(*key);
}

X25519Key::~X25519Key() { OPENSSL_cleanse(private_.bytes.data(), private_.bytes.size()); }

base::Bytes X25519Key::publicKey() const {
  auto key = x25519Private(private_);
  base::Bytes out(byteCount);
  // OpenSSL reads this as the room available and writes back the length used, hence the second
  // comparison.
  std::size_t length = out.size();
  if (!key || EVP_PKEY_get_raw_public_key(key.get(), out.data(), &length) != 1 || length != byteCount) {
    // Any 32 bytes are a valid X25519 private key: this is the library failing, not the input.
    std::fprintf(stderr, "X25519: the public key could not be made\n");
    std::abort();
  }
  return out;
}

std::optional<SymmetricKey> X25519Key::sharedSecret(base::ByteView peerPublicKey) const {
  // A peer's key is outside input, so a wrong length gives none instead of aborting as publicKey
  // does.
  if (peerPublicKey.size() != byteCount) return std::nullopt;
  auto own = x25519Private(private_);
  X25519Handle peer(EVP_PKEY_new_raw_public_key(EVP_PKEY_X25519, nullptr, peerPublicKey.data(), peerPublicKey.size()));
  if (!own || !peer) return std::nullopt;
  std::unique_ptr<EVP_PKEY_CTX, void (*)(EVP_PKEY_CTX*)> context(EVP_PKEY_CTX_new(own.get(), nullptr),
                                                                 EVP_PKEY_CTX_free);
  // The result is the raw agreement, with no key derivation applied here. On an early return its
  // destructor wipes whatever was written.
  SymmetricKey secret;
  std::size_t length = secret.bytes.size();
  // OpenSSL refuses the all-zero secret of a small-order point.
  if (!context || EVP_PKEY_derive_init(context.get()) != 1 ||
      EVP_PKEY_derive_set_peer(context.get(), peer.get()) != 1 ||
      EVP_PKEY_derive(context.get(), secret.bytes.data(), &length) != 1 || length != secret.bytes.size())
    return std::nullopt;
  return secret;
}

}  // namespace tallowmere
