/*
 * Seals a document into two nested AES-GCM boxes and opens them again: the account key covers the
 * object key, and the object key covers the body. Both boxes carry the same associated data, built
 * from the binding, so a difference in one field already fails at the key box, before the body is
 * touched.
 */
#include "core/Account/ObjectCipher.hpp"

#include <algorithm>
#include <string>

#include "core/Account/AccountKey.hpp"
#include "core/Account/LargeOutput.hpp"
#include "core/Account/LowerIDText.hpp"

namespace tallowmere {

base::Bytes ObjectBinding::additionalData() const {
  return base::bytesOf("v1|" + lowerIDText(owner) + "|" + lowerIDText(recordID) + "|" + kind + "|" +
                       lowerIDText(objectID) + "|" + formatKind + "|" + std::to_string(formatVersion) + "|" +
                       updatedAt);
}

namespace ObjectCipher {

namespace {
constexpr std::size_t objectKeyBoxEnd = 4 + AESGCM::nonceCount + SymmetricKey::byteCount + AESGCM::tagCount;  // 64
constexpr std::size_t objectBodyStart = objectKeyBoxEnd + AESGCM::nonceCount;                                 // 76
// `open` subtracts `overhead` to find the body's length, so the offsets here must add up to it: 76
// + 16 = 92.
static_assert(objectBodyStart + AESGCM::tagCount == overhead);
}  // namespace

std::expected<base::Bytes, SealingFailure> seal(base::ByteView plaintext, const ObjectBinding& binding,
                                                const AccountKey& accountKey, const SymmetricKey& objectKey,
                                                const AESGCM::Nonce& keyNonce, const AESGCM::Nonce& bodyNonce) {
  const auto associated = binding.additionalData();
  base::Bytes out;
  // Room for the whole sealed form at once, so that the appends below need not move it.
  reserveLargeOutput(out, plaintext.size() + overhead);
  out.insert(out.end(), magic.begin(), magic.end());
  out.insert(out.end(), keyNonce.begin(), keyNonce.end());
  if (auto done = AESGCM::sealAppending(accountKey.bytes(), keyNonce, associated, objectKey.view(), out); !done)
    return std::unexpected(done.error());
  out.insert(out.end(), bodyNonce.begin(), bodyNonce.end());
  if (auto done = AESGCM::sealAppending(objectKey.view(), bodyNonce, associated, plaintext, out); !done)
    return std::unexpected(done.error());
  return out;
}

std::expected<base::Bytes, KeyCopyRefused> open(base::ByteView sealed, const ObjectBinding& binding,
                                                const AccountKey& accountKey) {
  // The size goes first: the comparison reads four bytes, and the body count below would wrap
  // round for a shorter input. Exactly 92 bytes is a sealed empty body.
  if (sealed.size() < overhead || !std::equal(magic.begin(), magic.end(), sealed.begin()))
    return std::unexpected(KeyCopyRefused{});
  const auto associated = binding.additionalData();
  SymmetricKey objectKey;
  // Nonce at 4 to 15, wrapped key at 16 to 47, tag at 48 to 63.
  if (!AESGCM::openInto(accountKey.bytes(), sealed.subspan(4, AESGCM::nonceCount), associated,
                        sealed.subspan(16, SymmetricKey::byteCount), sealed.subspan(48, AESGCM::tagCount),
                        objectKey.bytes))
    return std::unexpected(KeyCopyRefused{});
  const auto bodyCount = sealed.size() - overhead;
  base::Bytes plaintext;
  if (!AESGCM::openAppending(objectKey.view(), sealed.subspan(objectKeyBoxEnd, AESGCM::nonceCount), associated,
                             sealed.subspan(objectBodyStart, bodyCount), sealed.last(AESGCM::tagCount), plaintext))
    return std::unexpected(KeyCopyRefused{});
  return plaintext;
}

}  // namespace ObjectCipher

}  // namespace tallowmere
