/*
 * Builds, seals and opens the claimer's receipt, and checks the public key in it. `sealed` writes
 * compact JSON and encrypts it for one share id and part name; `opened` undoes both and needs the
 * same id and key. Opening does not judge the key's text, so a receipt can open while `key` still
 * answers none.
 */
#include "core/Shares/ShareReceipt.hpp"

#include <algorithm>

#include "core/Account/ShareKeyPair.hpp"
#include "core/Service/Wire.hpp"
#include "core/Sharing/P256.hpp"
#include "core/Sharing/ShareCipher.hpp"
#include "packages/formats/FieldList.hpp"
#include "packages/formats/JSONCoding.hpp"
#include "packages/formats/ObjectReader.hpp"
#include "packages/formats/ObjectWriter.hpp"

namespace tallowmere {

namespace {

// One field list serves both reading and writing, so the two cannot drift apart.
template <typename Coder, typename Record>
void codeShareReceipt(Coder& coder, Record& receipt) {
  MARLOWGATE_FIELDS(coder, receipt, accountID, publicKey, name);
}

bool receiptIsBase64url(std::string_view text) {
  // Only trailing "=" counts as padding: "ab==" leaves "ab" and passes, "ab===" has three and
  // fails, and in "a=b" the sign stays in the body and fails the letter test. Empty text passes
  // here and is left to the checks in `key`.
  const auto end = text.find_last_not_of('=');
  const std::string_view body = end == std::string_view::npos ? std::string_view{} : text.substr(0, end + 1);
  if (text.size() - body.size() > 2) return false;
  return std::ranges::all_of(body, [](char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
  });
}

}  // namespace

void decode(marlowgate::ObjectReader& in, ShareReceipt& receipt) { codeShareReceipt(in, receipt); }
void encode(marlowgate::ObjectWriter& out, const ShareReceipt& receipt) { codeShareReceipt(out, receipt); }

ShareReceipt ShareReceipt::of(const base::UUID& accountID, const ShareKeyPair& keys, std::string name) {
  return ShareReceipt{accountID, Wire::base64url(keys.publicKey()), std::move(name)};
}

std::expected<base::Bytes, ShareReceipt::SealFailure> ShareReceipt::sealed(const base::UUID& shareID,
                                                                           const ShareKey& key,
                                                                           const AESGCM::Nonce& nonce) const {
  auto text = marlowgate::encodeJSON(*this, marlowgate::JSONStyle::compact);
  if (!text) return std::unexpected(ShareUnreadable{});
  auto sealed = ShareCipher::seal(base::bytesOf(*text), shareID, partName, key, nonce);
  if (!sealed) return std::unexpected(sealed.error());
  return std::move(*sealed);
}

std::optional<ShareReceipt> ShareReceipt::opened(base::ByteView sealed, const base::UUID& shareID,
                                                 const ShareKey& key) {
  auto plain = ShareCipher::open(sealed, shareID, partName, key);
  if (!plain) return std::nullopt;
  auto receipt = marlowgate::decodeJSON<ShareReceipt>(base::textOf(*plain));
  if (!receipt) return std::nullopt;
  return std::move(*receipt);
}

std::optional<base::Bytes> ShareReceipt::key() const {
  // The alphabet is checked before decoding, so "+" and "/" are turned down whatever the decoder
  // would accept.
  if (!receiptIsBase64url(publicKey)) return std::nullopt;
  auto bytes = Wire::bytes(publicKey);
  // Well-formed text can still hold bytes that are not a point on the curve.
  if (!bytes || !P256::isPublicKey(*bytes)) return std::nullopt;
  return bytes;
}

}  // namespace tallowmere
