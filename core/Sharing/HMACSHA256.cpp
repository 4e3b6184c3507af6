#include "core/Sharing/HMACSHA256.hpp"

#include <openssl/core_names.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/params.h>

#include <cstdio>
#include <cstdlib>
#include <memory>

namespace tallowmere::HMACSHA256 {

namespace {

struct HMACFree {
  void operator()(EVP_MAC* mac) const { EVP_MAC_free(mac); }
  void operator()(EVP_MAC_CTX* context) const { EVP_MAC_CTX_free(context); }
};

[[noreturn]] void hmacLibraryFailed() {
  std::fprintf(stderr, "HMAC-SHA256: the crypto library failed\n");
  std::abort();
}

// Made once with its digest chosen: naming the digest on every code would look it up again each
// time, which costs more than the code itself. Each code starts from a copy of it.
const EVP_MAC_CTX* hmacTemplate() {
  static const std::unique_ptr<EVP_MAC_CTX, HMACFree> context = [] {
    std::unique_ptr<EVP_MAC, HMACFree> mac(EVP_MAC_fetch(nullptr, "HMAC", nullptr));
    std::unique_ptr<EVP_MAC_CTX, HMACFree> made(mac ? EVP_MAC_CTX_new(mac.get()) : nullptr);
    char digest[] = "SHA256";
    OSSL_PARAM parameters[] = {
        OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
        OSSL_PARAM_construct_end(),
    };
    if (!made || EVP_MAC_CTX_set_params(made.get(), parameters) != 1) hmacLibraryFailed();
    return made;
  }();
  return context.get();
}

}  // namespace

Code code(base::ByteView key, base::ByteView message) {
  std::unique_ptr<EVP_MAC_CTX, HMACFree> context(EVP_MAC_CTX_dup(hmacTemplate()));
  // The library refuses a null key pointer even for an empty key.
  static const std::uint8_t noKey = 0;
  const std::uint8_t* keyBytes = key.empty() ? &noKey : key.data();
  Code out{};
  std::size_t written = 0;
  if (!context || EVP_MAC_init(context.get(), keyBytes, key.size(), nullptr) != 1 ||
      EVP_MAC_update(context.get(), message.data(), message.size()) != 1 ||
      EVP_MAC_final(context.get(), out.data(), &written, out.size()) != 1 || written != out.size())
    hmacLibraryFailed();
  return out;
}

bool verifies(base::ByteView given, base::ByteView key, base::ByteView message) {
  if (given.size() != codeCount) return false;
  Code wanted = code(key, message);
  return CRYPTO_memcmp(wanted.data(), given.data(), codeCount) == 0;
}

}  // namespace tallowmere::HMACSHA256
