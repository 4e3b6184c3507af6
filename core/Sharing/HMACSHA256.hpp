#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/Bytes.hpp"

namespace tallowmere {

// HMAC-SHA256, the code of every proof and deletion seal between two partners.
namespace HMACSHA256 {

inline constexpr std::size_t codeCount = 32;
using Code = std::array<std::uint8_t, codeCount>;

Code code(base::ByteView key, base::ByteView message);
// Recomputes the code and compares in constant time; a code of another length never verifies.
bool verifies(base::ByteView code, base::ByteView key, base::ByteView message);

}  // namespace HMACSHA256

}  // namespace tallowmere
