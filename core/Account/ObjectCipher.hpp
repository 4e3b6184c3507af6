#pragma once

#include <array>
#include <cstdint>
#include <expected>

#include "base/Bytes.hpp"
#include "core/Account/AESGCM.hpp"
#include "core/Account/KeyCopyRefused.hpp"
#include "core/Account/ObjectBinding.hpp"
#include "core/Account/SymmetricKey.hpp"

namespace tallowmere {

struct AccountKey;

// Seals a synced document whole: a fresh object key wrapped under the account key, then the body
// under the object key, both boxes bound to the object's binding. The sealed form is
//   "TMO1" | key nonce (12) | wrapped object key (32) | key tag (16) | body nonce (12) | body | body tag (16)
// exactly 92 bytes longer than the plaintext.
namespace ObjectCipher {

inline constexpr std::array<std::uint8_t, 4> magic{'T', 'M', 'O', '1'};
inline constexpr std::size_t overhead = 92;

// Callers draw a new object key and two new nonces for every seal.
[[nodiscard]] std::expected<base::Bytes, SealingFailure> seal(base::ByteView plaintext, const ObjectBinding& binding,
                                                              const AccountKey& accountKey,
                                                              const SymmetricKey& objectKey,
                                                              const AESGCM::Nonce& keyNonce,
                                                              const AESGCM::Nonce& bodyNonce);
[[nodiscard]] std::expected<base::Bytes, KeyCopyRefused> open(base::ByteView sealed, const ObjectBinding& binding,
                                                              const AccountKey& accountKey);

}  // namespace ObjectCipher

}  // namespace tallowmere
