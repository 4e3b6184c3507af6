#include "base/Digest.hpp"

#include <openssl/err.h>
#include <openssl/evp.h>

namespace base::digest {

namespace {

// Each algorithm's implementation, looked up once and kept for the life of the process: one named
// by the legacy accessors (EVP_sha256()) is looked up again on every call, which costs as much as
// hashing a token. None when the library has no such implementation.
const EVP_MD* md5Kind() {
  static const EVP_MD* const kind = EVP_MD_fetch(nullptr, "MD5", nullptr);
  return kind;
}

std::expected<Bytes, DigestFailure> run(const EVP_MD* kind, ByteView bytes) {
  if (!kind) {
    const unsigned long code = ERR_get_error();
    ERR_clear_error();
    return std::unexpected(DigestFailure{code});
  }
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

std::expected<Bytes, DigestFailure> sha1(ByteView bytes) {
  static const EVP_MD* const kind = EVP_MD_fetch(nullptr, "SHA1", nullptr);
  return run(kind, bytes);
}
std::expected<Bytes, DigestFailure> sha256(ByteView bytes) {
  static const EVP_MD* const kind = EVP_MD_fetch(nullptr, "SHA256", nullptr);
  return run(kind, bytes);
}
std::expected<Bytes, DigestFailure> md5(ByteView bytes) { return run(md5Kind(), bytes); }

struct MD5Stream::Context {
  EVP_MD_CTX* context = nullptr;
};

MD5Stream::MD5Stream() : context_(new Context{EVP_MD_CTX_new()}) {
  if (!context_->context || !md5Kind() || EVP_DigestInit_ex(context_->context, md5Kind(), nullptr) != 1) {
    failed_ = true;
    failure_ = ERR_get_error();
    ERR_clear_error();
  }
}

MD5Stream::~MD5Stream() {
  EVP_MD_CTX_free(context_->context);
  delete context_;
}

void MD5Stream::add(ByteView bytes) {
  if (failed_ || bytes.empty()) return;
  if (EVP_DigestUpdate(context_->context, bytes.data(), bytes.size()) != 1) {
    failed_ = true;
    failure_ = ERR_get_error();
    ERR_clear_error();
  }
}

std::expected<Bytes, DigestFailure> MD5Stream::finish() {
  if (failed_) return std::unexpected(DigestFailure{failure_});
  Bytes out(EVP_MAX_MD_SIZE);
  unsigned int length = 0;
  if (EVP_DigestFinal_ex(context_->context, out.data(), &length) != 1 || length != 16) {
    failed_ = true;
    failure_ = ERR_get_error();
    ERR_clear_error();
    return std::unexpected(DigestFailure{failure_});
  }
  failed_ = true;  // finished: nothing more may be added
  out.resize(length);
  return out;
}

}  // namespace base::digest
