#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Account/SymmetricKey.hpp"

namespace tallowmere {

// The random 256-bit key of one share. Every part of the share is sealed under it; a link share
// carries it in the link's fragment, an every-meeting share wraps it to the partner's pinned key.
// Deliberately without equality: keys are compared by their bytes where a test needs to.
struct ShareKey {
  static constexpr std::size_t textCount = 43;
  using Token = std::array<std::uint8_t, 32>;

  SymmetricKey key;

  static ShareKey make() { return {SymmetricKey::make()}; }
  // None unless exactly 32 bytes.
  static std::optional<ShareKey> fromBytes(base::ByteView bytes);
  // Only the canonical text: 43 characters of the base64url alphabet, no padding, and unused
  // trailing bits zero, so one key has exactly one text.
  static std::optional<ShareKey> fromBase64url(std::string_view text);

  base::ByteView bytes() const { return key.view(); }
  std::string base64url() const;

  // What a recipient shows the service to prove it holds the key: HKDF-SHA256 of the key over
  // "tallowmere/share/v1|<share id>|claim". The service keeps only its hash.
  Token claimToken(const base::UUID& shareID) const;
  Token claimTokenHash(const base::UUID& shareID) const;
};

}  // namespace tallowmere
