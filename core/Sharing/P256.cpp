/*
 * Turns raw key bytes into OpenSSL EC keys and runs ECDH over them. Peer bytes go through
 * p256PublicKey both for isPublicKey and for sharedSecret, so the two accept exactly the same
 * points. A failure comes back as an empty result with OpenSSL's per-thread error queue cleared,
 * so later OpenSSL calls on the thread do not find a stale error.
 */
#include "core/Sharing/P256.hpp"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/params.h>

#include <memory>

#include "core/Account/ShareKeyPair.hpp"

namespace tallowmere::P256 {

namespace {

struct P256Free {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
  void operator()(EVP_PKEY_CTX* context) const { EVP_PKEY_CTX_free(context); }
  // BN_clear_free wipes the number before releasing it, which matters because it holds the private
  // scalar.
  void operator()(BIGNUM* number) const { BN_clear_free(number); }
};
using P256Key = std::unique_ptr<EVP_PKEY, P256Free>;
using P256Context = std::unique_ptr<EVP_PKEY_CTX, P256Free>;

// Not const because OSSL_PARAM_construct_utf8_string takes a plain char pointer.
char p256GroupName[] = "prime256v1";

// The library decodes the point and refuses one off the curve; the public check below adds the
// tests a bare decode may skip (the point at infinity, the order).
P256Key p256PublicKey(base::ByteView bytes) {
  // The size test comes first so that an empty view is never indexed. The 0x04 test turns away
  // other encodings that OpenSSL might decode.
  if (bytes.size() != publicKeyCount || bytes[0] != 0x04) return nullptr;
  OSSL_PARAM parameters[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_PKEY_PARAM_GROUP_NAME, p256GroupName, 0),
      OSSL_PARAM_construct_octet_string(OSSL_PKEY_PARAM_PUB_KEY, const_cast<std::uint8_t*>(bytes.data()), bytes.size()),
      OSSL_PARAM_construct_end(),
  };
  P256Context context(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
  EVP_PKEY* raw = nullptr;
  if (!context || EVP_PKEY_fromdata_init(context.get()) != 1 ||
      EVP_PKEY_fromdata(context.get(), &raw, EVP_PKEY_PUBLIC_KEY, parameters) != 1) {
    ERR_clear_error();
    return nullptr;
  }
  P256Key key(raw);
  P256Context check(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
  if (!check || EVP_PKEY_public_check(check.get()) != 1) {
    ERR_clear_error();
    return nullptr;
  }
  return key;
}

P256Key p256PrivateKey(const ShareKeyPair& pair) {
  auto scalar = pair.privateKey();
  std::unique_ptr<BIGNUM, P256Free> d(BN_bin2bn(scalar.data(), static_cast<int>(scalar.size()), nullptr));
  auto point = pair.publicKey();
  OSSL_PARAM_BLD* builder = OSSL_PARAM_BLD_new();
  P256Key key;
  // The builder stores only pointers to the number and the point bytes until
  // OSSL_PARAM_BLD_to_param copies them, so `d` and `point` must stay alive up to that call.
  if (d && builder && OSSL_PARAM_BLD_push_utf8_string(builder, OSSL_PKEY_PARAM_GROUP_NAME, p256GroupName, 0) == 1 &&
      OSSL_PARAM_BLD_push_BN(builder, OSSL_PKEY_PARAM_PRIV_KEY, d.get()) == 1 &&
      OSSL_PARAM_BLD_push_octet_string(builder, OSSL_PKEY_PARAM_PUB_KEY, point.data(), point.size()) == 1) {
    OSSL_PARAM* parameters = OSSL_PARAM_BLD_to_param(builder);
    P256Context context(EVP_PKEY_CTX_new_from_name(nullptr, "EC", nullptr));
    EVP_PKEY* raw = nullptr;
    if (parameters && context && EVP_PKEY_fromdata_init(context.get()) == 1 &&
        EVP_PKEY_fromdata(context.get(), &raw, EVP_PKEY_KEYPAIR, parameters) == 1)
      key.reset(raw);
    OSSL_PARAM_free(parameters);
  }
  OSSL_PARAM_BLD_free(builder);
  ERR_clear_error();
  return key;
}

}  // namespace

bool isPublicKey(base::ByteView bytes) { return p256PublicKey(bytes) != nullptr; }

std::optional<SharedSecret> sharedSecret(const ShareKeyPair& own, base::ByteView other) {
  P256Key peer = p256PublicKey(other);
  // The peer is checked before the private scalar is loaded, so a bad point never meets it.
  if (!peer) return std::nullopt;
  P256Key mine = p256PrivateKey(own);
  if (!mine) return std::nullopt;
  P256Context context(EVP_PKEY_CTX_new_from_pkey(nullptr, mine.get(), nullptr));
  SharedSecret secret{};
  // Goes in as the buffer's room and comes back as the bytes written; anything but 32 counts as
  // failure.
  std::size_t count = secret.size();
  if (!context || EVP_PKEY_derive_init(context.get()) != 1 ||
      EVP_PKEY_derive_set_peer(context.get(), peer.get()) != 1 ||
      EVP_PKEY_derive(context.get(), secret.data(), &count) != 1 || count != secret.size()) {
    // A failed derive may have written part of the secret.
    OPENSSL_cleanse(secret.data(), secret.size());
    ERR_clear_error();
    return std::nullopt;
  }
  return secret;
}

}  // namespace tallowmere::P256
