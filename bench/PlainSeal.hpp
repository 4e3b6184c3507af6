#pragma once

// AES-256-GCM straight from OpenSSL, for the references of the benchmarks whose program seals or
// opens what it moves: the cipher's own cost on the same bytes, with one context kept for the run
// and no layout of the program's around it (its key, nonce and tag are fixed stand-ins).
#include <openssl/evp.h>

#include <cstddef>
#include <cstdint>

namespace bench {

class PlainSeal {
 public:
  static constexpr std::size_t tagBytes = 16;

  PlainSeal() = default;
  ~PlainSeal() { EVP_CIPHER_CTX_free(context_); }
  PlainSeal(const PlainSeal&) = delete;
  PlainSeal& operator=(const PlainSeal&) = delete;

  // Seals `length` bytes into `out`, which holds `length + tagBytes`; false when OpenSSL refused.
  bool seal(const std::uint8_t* in, std::size_t length, std::uint8_t* out) {
    int written = 0;
    int last = 0;
    return EVP_EncryptInit_ex(context_, EVP_aes_256_gcm(), nullptr, key_, nonce_) == 1 &&
           EVP_EncryptUpdate(context_, out, &written, in, int(length)) == 1 &&
           EVP_EncryptFinal_ex(context_, out + written, &last) == 1 &&
           EVP_CIPHER_CTX_ctrl(context_, EVP_CTRL_GCM_GET_TAG, int(tagBytes), out + length) == 1;
  }

  // Opens `length` bytes (a sealed body without its tag check: the bytes were sealed by another
  // key) into `out`, which holds `length`.
  bool open(const std::uint8_t* in, std::size_t length, std::uint8_t* out) {
    int written = 0;
    return EVP_DecryptInit_ex(context_, EVP_aes_256_gcm(), nullptr, key_, nonce_) == 1 &&
           EVP_DecryptUpdate(context_, out, &written, in, int(length)) == 1;
  }

 private:
  EVP_CIPHER_CTX* context_ = EVP_CIPHER_CTX_new();
  unsigned char key_[32] = {7};
  unsigned char nonce_[12] = {9};
};

}  // namespace bench
