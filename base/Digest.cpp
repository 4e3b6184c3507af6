#include "base/Digest.hpp"

#include <openssl/evp.h>

namespace base::digest {

namespace {
Bytes run(const EVP_MD* kind, ByteView bytes) {
  Bytes out(EVP_MAX_MD_SIZE);
  unsigned int length = 0;
  EVP_Digest(bytes.data(), bytes.size(), out.data(), &length, kind, nullptr);
  out.resize(length);
  return out;
}
}  // namespace

Bytes sha1(ByteView bytes) { return run(EVP_sha1(), bytes); }
Bytes sha256(ByteView bytes) { return run(EVP_sha256(), bytes); }

}  // namespace base::digest
