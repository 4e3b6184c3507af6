#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <expected>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Account/AESGCM.hpp"
#include "core/Sharing/ShareKey.hpp"
#include "core/Sharing/ShareUnreadable.hpp"

namespace tallowmere {

class ShareKeyPair;

// The share key of an every-meeting share sealed to the partner's pinned key, in 125 bytes: an
// ephemeral public key (65), the nonce (12), the sealed key (32) and the tag (16). The wrapping key
// comes from two agreements, the ephemeral key's and the sender account's with the recipient's key,
// so only the recipient opens it, and only with the public key of the sender that made it. The
// context "tallowmere/standing-share/v1|<sender>|<recipient>|<share>" is both the derivation's info
// and the associated data.
namespace StandingShareKeyWrap {

inline constexpr std::size_t byteCount = 125;
using Wrapped = std::array<std::uint8_t, byteCount>;

// Why a wrap could not be made: the recipient's key is no P-256 point, or sealing failed.
struct WrapFailure {
  enum class Kind { keyAgreement, sealing };
  Kind kind = Kind::keyAgreement;
  bool operator==(const WrapFailure&) const = default;
};

base::Bytes info(const base::UUID& sender, const base::UUID& recipient, const base::UUID& shareID);

// HKDF-SHA256 of the two secrets one after the other, empty salt, `info`; the joined input is
// wiped before it is released.
SymmetricKey wrappingKey(base::ByteView first, base::ByteView second, base::ByteView info);

// The sending step gives a new ephemeral key pair and a new random nonce to every wrap.
[[nodiscard]] std::expected<Wrapped, WrapFailure> wrap(const ShareKey& key, const base::UUID& sender,
                                                       const ShareKeyPair& senderPrivate, const base::UUID& recipient,
                                                       base::ByteView recipientPublic, const base::UUID& shareID,
                                                       const ShareKeyPair& ephemeral, const AESGCM::Nonce& nonce);

// Every failure, whatever the cause, is `ShareUnreadable`.
[[nodiscard]] std::expected<ShareKey, ShareUnreadable> unwrap(base::ByteView wrapped, const base::UUID& sender,
                                                              base::ByteView senderPublic, const base::UUID& recipient,
                                                              const ShareKeyPair& recipientPrivate,
                                                              const base::UUID& shareID);

}  // namespace StandingShareKeyWrap

}  // namespace tallowmere
