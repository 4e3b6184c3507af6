#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>
#include <span>

#include "base/Bytes.hpp"

namespace tallowmere {

// The library's error when sealing failed; with 256-bit keys and 12-byte nonces it never happens.
struct SealingFailure {
  unsigned long code = 0;
  bool operator==(const SealingFailure&) const = default;
};

// AES-256-GCM with 12-byte nonces and 16-byte tags: the one primitive every sealed form of the
// account is made of. Both directions write straight into the caller's buffer, so a file of many
// parts is sealed or opened without copying its bytes again.
namespace AESGCM {

inline constexpr std::size_t keyCount = 32;
inline constexpr std::size_t nonceCount = 12;
inline constexpr std::size_t tagCount = 16;

// Sealing takes nonces of exactly this form, so no other length can reach the primitive.
using Nonce = std::array<std::uint8_t, nonceCount>;
// A fresh nonce from the system's random source; every seal draws its own.
Nonce randomNonce();

// Appends the ciphertext of `plaintext` and then the tag to `out`. A key that is not 32 bytes or
// a nonce that is not 12 is a programming error and stops the program.
[[nodiscard]] std::expected<void, SealingFailure> sealAppending(base::ByteView key, base::ByteView nonce,
                                                                base::ByteView associatedData, base::ByteView plaintext,
                                                                base::Bytes& out);

// Appends the plaintext to `out` when the box authenticates; answers false otherwise and leaves
// `out` as it was. A nonce that is not 12 bytes, a key that is not 32 or a tag that is not 16
// never authenticates.
[[nodiscard]] bool openAppending(base::ByteView key, base::ByteView nonce, base::ByteView associatedData,
                                 base::ByteView ciphertext, base::ByteView tag, base::Bytes& out);

// Writes the plaintext into `out`, which is exactly as long as the ciphertext, when the box
// authenticates; otherwise wipes `out` and answers false. For keys: the plaintext goes straight
// into the key that holds it, never through a buffer that could grow or be left behind.
[[nodiscard]] bool openInto(base::ByteView key, base::ByteView nonce, base::ByteView associatedData,
                            base::ByteView ciphertext, base::ByteView tag, std::span<std::uint8_t> out);

}  // namespace AESGCM

}  // namespace tallowmere
