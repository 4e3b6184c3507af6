#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>

#include "base/Bytes.hpp"

namespace tallowmere {

class ShareKeyPair;

// P-256 key agreement as sharing uses it. Public keys travel as the 65-byte uncompressed point
// (0x04, X, Y); nothing else is taken, and every point is checked to lie on the curve before use.
namespace P256 {

inline constexpr std::size_t publicKeyCount = 65;
inline constexpr std::size_t secretCount = 32;

using SharedSecret = std::array<std::uint8_t, secretCount>;

// True for exactly 65 bytes starting 0x04 whose point lies on the curve.
bool isPublicKey(base::ByteView bytes);

// The x-coordinate of the shared point of `own`'s private scalar and `other`. None when `other`
// is not a public key by `isPublicKey`. The caller wipes the secret once it has used it.
std::optional<SharedSecret> sharedSecret(const ShareKeyPair& own, base::ByteView other);

}  // namespace P256

}  // namespace tallowmere
