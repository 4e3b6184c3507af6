#include "base/Digest.hpp"

#include <openssl/err.h>
#include <openssl/evp.h>

namespace base::digest {

namespace {
std::expected<Bytes, DigestFailure> run(const EVP_MD* kind, ByteView bytes) {
  Bytes out(EVP_MAX_MD_SIZE);
  unsigned int length = 0;
  if (EVP_Digest(bytes.data(), bytes.size(), out.data(), &length, kind, nullptr) != 1 ||
      length != static_cast<unsigned int>(EVP_MD_get_size(kind))) {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    return std::unexpected(DigestFailure{code});
  }
  out.resize(length);
  return out;
}
}  // namespace

std::expected<Bytes, DigestFailure> sha1(ByteView bytes) { return run(EVP_sha1(), bytes); }
std::expected<Bytes, DigestFailure> sha256(ByteView bytes) { return run(EVP_sha256(), bytes); }

}  // namespace base::digest
