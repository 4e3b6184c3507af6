#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Account/AESGCM.hpp"
#include "core/Sharing/ShareKey.hpp"
#include "core/Sharing/ShareUnreadable.hpp"
#include "packages/formats/CodingDeclarations.hpp"

namespace tallowmere {

class ShareKeyPair;

// What the claimer of a share leaves for its sender: the claimer's account, its sharing public key
// and the name it goes by, as one small JSON object sealed under the share's own key as the part
// "receipt". Only a holder of the share key can make one that opens, so a sender that also hears
// from the service who claimed the share can pin that account to that key.
struct ShareReceipt {
  static constexpr std::string_view partName = "receipt";

  base::UUID accountID;
  std::string publicKey;  // the 65-byte point in base64url without padding (87 characters)
  std::string name;

  // The receipt of this account: the pair's public key in base64url without padding.
  static ShareReceipt of(const base::UUID& accountID, const ShareKeyPair& keys, std::string name);

  using SealFailure = std::variant<ShareUnreadable, SealingFailure>;
  // "TMS1", the nonce, ciphertext and tag under the share key, bound to the share and the part name.
  [[nodiscard]] std::expected<base::Bytes, SealFailure> sealed(const base::UUID& shareID, const ShareKey& key,
                                                               const AESGCM::Nonce& nonce) const;
  // None when it does not open for this share, is not JSON, or lacks a member or has one of
  // another type. Keys in any order; the account id in either case.
  static std::optional<ShareReceipt> opened(base::ByteView sealed, const base::UUID& shareID, const ShareKey& key);

  // The public key as a P-256 point: base64url, padded or not, that decodes to a point on the
  // curve; none for any other text (the standard alphabet's "+" and "/" included).
  std::optional<base::Bytes> key() const;

  bool operator==(const ShareReceipt&) const = default;
};

void decode(marlowgate::ObjectReader& in, ShareReceipt& receipt);
void encode(marlowgate::ObjectWriter& out, const ShareReceipt& receipt);

}  // namespace tallowmere
