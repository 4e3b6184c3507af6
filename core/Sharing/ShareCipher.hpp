#pragma once

#include <expected>
#include <string>
#include <string_view>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Account/AESGCM.hpp"
#include "core/Sharing/ShareKey.hpp"
#include "core/Sharing/ShareUnreadable.hpp"

namespace tallowmere {

// One part of a share sealed under the share key: "TMS1", the 12-byte nonce, the ciphertext and
// the 16-byte tag, so exactly 32 bytes more than the plaintext. The associated data
// "tallowmere/share/v1|<share id>|<part name>" binds the part to its share and its place, so a
// part cannot be moved to another share or passed off as another part.
namespace ShareCipher {

inline constexpr std::string_view magic = "TMS1";
inline constexpr std::size_t overhead = 4 + AESGCM::nonceCount + AESGCM::tagCount;

base::Bytes additionalData(const base::UUID& shareID, std::string_view part);

// Callers give every seal a fresh random nonce.
[[nodiscard]] std::expected<base::Bytes, SealingFailure> seal(base::ByteView plaintext, const base::UUID& shareID,
                                                              std::string_view part, const ShareKey& key,
                                                              const AESGCM::Nonce& nonce);
// All or nothing: a short input, another magic, another key, share or part name, or any changed
// byte gives `ShareUnreadable` and no plaintext.
[[nodiscard]] std::expected<base::Bytes, ShareUnreadable> open(base::ByteView sealed, const base::UUID& shareID,
                                                               std::string_view part, const ShareKey& key);

}  // namespace ShareCipher

}  // namespace tallowmere
