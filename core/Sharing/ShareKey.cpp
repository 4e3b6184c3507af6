/*
 * Turns a share key into its link text and back, and derives from it the claim token and that
 * token's hash. Reading text ends in `fromBytes`, so the key size is enforced in one place.
 */
#include "core/Sharing/ShareKey.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "base/Base64.hpp"
#include "base/Digest.hpp"
#include "core/Account/KeyDerivation.hpp"
#include "core/Account/LowerIDText.hpp"

namespace tallowmere {

namespace {

bool isShareKeyTextCharacter(char c) {
  return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
}

}  // namespace

std::optional<ShareKey> ShareKey::fromBytes(base::ByteView bytes) {
  auto key = SymmetricKey::fromBytes(bytes);
  if (!key) return std::nullopt;
  return ShareKey{*key};
}

std::optional<ShareKey> ShareKey::fromBase64url(std::string_view text) {
  // 43 characters carry 258 bits, two more than a key's 256. Padding, spaces and the `+` and `/`
  // of plain base64 are refused before decoding.
  if (text.size() != textCount || !std::ranges::all_of(text, isShareKeyTextCharacter)) return std::nullopt;
  // The decoder is strict about leftover bits, which makes the text canonical.
  auto bytes = base::base64::decode(text, base::base64::Alphabet::urlSafe);
  if (!bytes) return std::nullopt;
  return fromBytes(*bytes);
}

std::string ShareKey::base64url() const {
  return base::base64::encode(bytes(), base::base64::Alphabet::urlSafe, base::base64::Padding::without);
}

ShareKey::Token ShareKey::claimToken(const base::UUID& shareID) const {
  // The id goes in as lower-case text, since another case would derive another token.
  auto label = "tallowmere/share/v1|" + lowerIDText(shareID) + "|claim";
  auto derived = KeyDerivation::hkdfSHA256(bytes(), {}, base::bytesOf(label), 32);
  Token token{};
  std::copy(derived.begin(), derived.end(), token.begin());
  return token;
}

ShareKey::Token ShareKey::claimTokenHash(const base::UUID& shareID) const {
  auto token = claimToken(shareID);
  auto digest = base::digest::sha256(token);
  // The return type has no room for a failure, so the program stops rather than hand out a hash of
  // zeros.
  if (!digest || digest->size() != 32) {
    std::fprintf(stderr, "ShareKey: SHA-256 failed in the crypto library\n");
    std::abort();
  }
  Token hash{};
  std::copy(digest->begin(), digest->end(), hash.begin());
  return hash;
}

}  // namespace tallowmere
