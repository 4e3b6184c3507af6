#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

#include "base/Bytes.hpp"

namespace base {

// Cryptographically strong random bytes; aborts if the system cannot supply them,
// since every caller (keys, identifiers, nonces) would be unsafe without them.
Bytes randomBytes(std::size_t count);
// Writes the random bytes in place, so that a key never passes through a buffer of its own.
void fillRandom(std::span<std::uint8_t> bytes);
std::uint64_t randomUInt64();

}  // namespace base
