/*
 * Drives one OpenSSL cipher context through a box in three stages: `begin` sets the key, nonce and
 * associated data, `sealInPlace` runs over consecutive pieces, and `finish` yields the tag. The
 * context carries the running state between these calls, so they must come in that order. Failures
 * reported by OpenSSL clear its error queue and come back as false.
 */
#include "core/Account/AESGCMSealer.hpp"

#include <openssl/err.h>
#include <openssl/evp.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace tallowmere {

namespace {

// EVP counts in int.
constexpr std::size_t aesgcmSealerSlice = std::size_t{1} << 30;

}  // namespace

AESGCMSealer::AESGCMSealer() : context_(EVP_CIPHER_CTX_new()) {}

AESGCMSealer::~AESGCMSealer() { EVP_CIPHER_CTX_free(context_); }

bool AESGCMSealer::begin(base::ByteView key, const AESGCM::Nonce& nonce, base::ByteView associatedData) {
  if (key.size() != AESGCM::keyCount) {
    std::fprintf(stderr, "AES-GCM: sealing needs a 32-byte key\n");
    std::abort();
  }
  // The constructor cannot report a failed allocation, so a null context surfaces here as false.
  if (!context_ || EVP_EncryptInit_ex(context_, EVP_aes_256_gcm(), nullptr, key.data(), nonce.data()) != 1) {
    ERR_clear_error();
    return false;
  }
  // A null output pointer tells OpenSSL that these bytes are only authenticated, which has to
  // happen before any plaintext goes in.
  while (!associatedData.empty()) {
    const auto count = std::min(associatedData.size(), aesgcmSealerSlice);
    int written = 0;
    if (EVP_EncryptUpdate(context_, nullptr, &written, associatedData.data(), static_cast<int>(count)) != 1) {
      ERR_clear_error();
      return false;
    }
    associatedData = associatedData.subspan(count);
  }
  return true;
}

bool AESGCMSealer::sealInPlace(std::uint8_t* bytes, std::size_t count) {
  while (count > 0) {
    const auto slice = std::min(count, aesgcmSealerSlice);
    int written = 0;
    // GCM is a stream cipher: the library seals in place when both pointers are the same.
    if (EVP_EncryptUpdate(context_, bytes, &written, bytes, static_cast<int>(slice)) != 1 ||
        written != static_cast<int>(slice)) {
      ERR_clear_error();
      return false;
    }
    bytes += slice;
    count -= slice;
  }
  return true;
}

bool AESGCMSealer::finish(std::uint8_t* tag) {
  // GCM writes nothing at the end; the buffer only gives the call somewhere to point.
  std::uint8_t rest[AESGCM::tagCount];
  int finalCount = 0;
  // The tag can be fetched only after the final call has succeeded, so the order of these two
  // calls matters.
  if (EVP_EncryptFinal_ex(context_, rest, &finalCount) != 1 || finalCount != 0 ||
      EVP_CIPHER_CTX_ctrl(context_, EVP_CTRL_GCM_GET_TAG, static_cast<int>(AESGCM::tagCount), tag) != 1) {
    ERR_clear_error();
    return false;
  }
  return true;
}

}  // namespace tallowmere
