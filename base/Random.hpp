#pragma once

#include <cstddef>
#include <cstdint>

#include "base/Bytes.hpp"

namespace base {

// Cryptographically strong random bytes; aborts if the system cannot supply them,
// since every caller (keys, identifiers, nonces) would be unsafe without them.
Bytes randomBytes(std::size_t count);
std::uint64_t randomUInt64();

}  // namespace base
