#pragma once

#include <cstddef>
#include <optional>

#include "base/Bytes.hpp"

namespace marlowgate::ed25519 {

// Ed25519 (RFC 8032) over raw 32-byte keys and 64-byte signatures, as the signed configuration
// and the update feed carry them.
inline constexpr std::size_t publicKeySize = 32;
inline constexpr std::size_t privateKeySize = 32;
inline constexpr std::size_t signatureSize = 64;

// False for a key that is not 32 bytes or is no point of the curve, a signature that is not
// 64 bytes, and a signature that does not verify.
bool verify(base::ByteView publicKey, base::ByteView message, base::ByteView signature);

// For the service double and tests, which sign what the application verifies.
// Nothing for a private key that is not 32 bytes.
std::optional<base::Bytes> sign(base::ByteView privateKey, base::ByteView message);
std::optional<base::Bytes> publicKeyOf(base::ByteView privateKey);

}  // namespace marlowgate::ed25519
