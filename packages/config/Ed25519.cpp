#include "packages/config/Ed25519.hpp"

#include <openssl/evp.h>

#include <memory>

namespace marlowgate::ed25519 {

namespace {

struct KeyFree {
  void operator()(EVP_PKEY* key) const { EVP_PKEY_free(key); }
};
struct ContextFree {
  void operator()(EVP_MD_CTX* context) const { EVP_MD_CTX_free(context); }
};
using Key = std::unique_ptr<EVP_PKEY, KeyFree>;
using Context = std::unique_ptr<EVP_MD_CTX, ContextFree>;

Key privateKeyFrom(base::ByteView raw) {
  if (raw.size() != privateKeySize) return nullptr;
  return Key(EVP_PKEY_new_raw_private_key(EVP_PKEY_ED25519, nullptr, raw.data(), raw.size()));
}

}  // namespace

bool verify(base::ByteView publicKey, base::ByteView message, base::ByteView signature) {
  if (publicKey.size() != publicKeySize || signature.size() != signatureSize) return false;
  Key key(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, publicKey.data(), publicKey.size()));
  if (!key) return false;
  Context context(EVP_MD_CTX_new());
  if (!context || EVP_DigestVerifyInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) return false;
  // Ed25519 is one-shot: the whole message goes through EVP_DigestVerify at once.
  return EVP_DigestVerify(context.get(), signature.data(), signature.size(), message.data(), message.size()) == 1;
}

std::optional<base::Bytes> sign(base::ByteView privateKey, base::ByteView message) {
  Key key = privateKeyFrom(privateKey);
  if (!key) return std::nullopt;
  Context context(EVP_MD_CTX_new());
  if (!context || EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key.get()) != 1) return std::nullopt;
  base::Bytes signature(signatureSize);
  std::size_t length = signature.size();
  if (EVP_DigestSign(context.get(), signature.data(), &length, message.data(), message.size()) != 1 ||
      length != signatureSize)
    return std::nullopt;
  return signature;
}

std::optional<base::Bytes> publicKeyOf(base::ByteView privateKey) {
  Key key = privateKeyFrom(privateKey);
  if (!key) return std::nullopt;
  base::Bytes raw(publicKeySize);
  std::size_t length = raw.size();
  if (EVP_PKEY_get_raw_public_key(key.get(), raw.data(), &length) != 1 || length != publicKeySize) return std::nullopt;
  return raw;
}

}  // namespace marlowgate::ed25519
