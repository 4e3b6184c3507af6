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

}  // namespace base::digest
