#include "packages/config/Ed25519.hpp"

#include <openssl/evp.h>

#include <memory>
#include <mutex>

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

// The key and one context kept set up for it: a context made afresh fetches the algorithm from the
// library's providers again, which costs as much as hashing some 8 KB; set up again for the same
// key, it fetches nothing. A context serves one verification at a time.
struct PublicKey::Object {
  Key key;
  std::mutex lock;
  Context context{EVP_MD_CTX_new()};
};

std::optional<PublicKey> PublicKey::from(base::ByteView raw) {
  if (raw.size() != publicKeySize) return std::nullopt;
  auto object = std::make_shared<Object>();
  object->key.reset(EVP_PKEY_new_raw_public_key(EVP_PKEY_ED25519, nullptr, raw.data(), raw.size()));
  if (!object->key || !object->context) return std::nullopt;
  return PublicKey(std::move(object));
}

bool PublicKey::verify(base::ByteView message, base::ByteView signature) const {
  if (signature.size() != signatureSize) return false;
  std::lock_guard held(object_->lock);
  auto* context = object_->context.get();
  if (EVP_DigestVerifyInit(context, nullptr, nullptr, nullptr, object_->key.get()) != 1) return false;
  // Ed25519 is one-shot: the whole message goes through EVP_DigestVerify at once.
  return EVP_DigestVerify(context, signature.data(), signature.size(), message.data(), message.size()) == 1;
}

bool verify(base::ByteView publicKey, base::ByteView message, base::ByteView signature) {
  const auto key = PublicKey::from(publicKey);
  return key && key->verify(message, signature);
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
