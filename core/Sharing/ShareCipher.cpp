/*
 * Seals one part of a share into a single buffer that carries its own nonce, and opens it again by
 * cutting at the same offsets. Both directions need the same share id, part name and key.
 */
#include "core/Sharing/ShareCipher.hpp"

#include <algorithm>

#include "core/Account/LargeOutput.hpp"
#include "core/Account/LowerIDText.hpp"

namespace tallowmere::ShareCipher {

base::Bytes additionalData(const base::UUID& shareID, std::string_view part) {
  std::string text = "tallowmere/share/v1|" + lowerIDText(shareID) + "|";
  text.append(part);
  return base::bytesOf(text);
}

std::expected<base::Bytes, SealingFailure> seal(base::ByteView plaintext, const base::UUID& shareID,
                                                std::string_view part, const ShareKey& key,
                                                const AESGCM::Nonce& nonce) {
  base::Bytes out;
  // The final size is known beforehand: 100 bytes of plaintext become 132.
  reserveLargeOutput(out, plaintext.size() + overhead);
  out.insert(out.end(), magic.begin(), magic.end());
  out.insert(out.end(), nonce.begin(), nonce.end());
  auto sealed = AESGCM::sealAppending(key.bytes(), nonce, additionalData(shareID, part), plaintext, out);
  if (!sealed) return std::unexpected(sealed.error());
  return out;
}

std::expected<base::Bytes, ShareUnreadable> open(base::ByteView sealed, const base::UUID& shareID,
                                                 std::string_view part, const ShareKey& key) {
  // The size comes first, since the comparison and the cuts below rely on it. Exactly 32 bytes
  // pass: that is a sealed empty part.
  if (sealed.size() < overhead || !std::equal(magic.begin(), magic.end(), sealed.begin()))
    return std::unexpected(ShareUnreadable{});
  // Of 132 bytes, 4 to 15 are the nonce, 16 to 115 the body and the last 16 the tag.
  auto nonce = sealed.subspan(magic.size(), AESGCM::nonceCount);
  auto body = sealed.subspan(magic.size() + AESGCM::nonceCount, sealed.size() - overhead);
  auto tag = sealed.last(AESGCM::tagCount);
  base::Bytes plaintext;
  if (!AESGCM::openAppending(key.bytes(), nonce, additionalData(shareID, part), body, tag, plaintext))
    return std::unexpected(ShareUnreadable{});
  return plaintext;
}

}  // namespace tallowmere::ShareCipher
