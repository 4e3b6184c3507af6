#pragma once

#include <expected>

#include "base/Bytes.hpp"

namespace base::digest {

// The library's error code when it could not make the digest (a missing or refused algorithm).
struct DigestFailure {
  unsigned long code = 0;
  bool operator==(const DigestFailure&) const = default;
};

[[nodiscard]] std::expected<Bytes, DigestFailure> sha1(ByteView bytes);
std::expected<Bytes, DigestFailure> sha256(ByteView bytes);
// RFC 1321: for checksums the service compares, never for anything that must resist forgery.
std::expected<Bytes, DigestFailure> md5(ByteView bytes);

// One digest fed in pieces, so a large file never has to sit in memory whole.
class MD5Stream {
 public:
  MD5Stream();
  ~MD5Stream();
  MD5Stream(const MD5Stream&) = delete;
  MD5Stream& operator=(const MD5Stream&) = delete;

  void add(ByteView bytes);
  // The digest of everything added; the stream cannot be used afterwards.
  [[nodiscard]] std::expected<Bytes, DigestFailure> finish();

 private:
  struct Context;
  Context* context_ = nullptr;
  bool failed_ = false;
  unsigned long failure_ = 0;
};

}  // namespace base::digest
