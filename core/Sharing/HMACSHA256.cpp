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

// Fetched once: a fetch looks the algorithm up by name, which costs more than a short code.
EVP_MAC* hmacAlgorithm() {
  static const std::unique_ptr<EVP_MAC, HMACFree> mac(EVP_MAC_fetch(nullptr, "HMAC", nullptr));
  if (!mac) hmacLibraryFailed();
  return mac.get();
}

}  // namespace

Code code(base::ByteView key, base::ByteView message) {
  std::unique_ptr<EVP_MAC_CTX, HMACFree> context(EVP_MAC_CTX_new(hmacAlgorithm()));
  char digest[] = "SHA256";
  OSSL_PARAM parameters[] = {
      OSSL_PARAM_construct_utf8_string(OSSL_MAC_PARAM_DIGEST, digest, 0),
      OSSL_PARAM_construct_end(),
  };
  // The library refuses a null key pointer even for an empty key.
  static const std::uint8_t noKey = 0;
  const std::uint8_t* keyBytes = key.empty() ? &noKey : key.data();
  Code out{};
  std::size_t written = 0;
  if (!context || EVP_MAC_init(context.get(), keyBytes, key.size(), parameters) != 1 ||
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
