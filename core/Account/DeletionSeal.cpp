/*
 * Makes and checks a keyed tag over a deletion's details. Both directions rebuild the same
 * additional data from the binding, so a difference in any field makes the check fail.
 */
#include "core/Account/DeletionSeal.hpp"

#include "core/Account/AccountKey.hpp"
#include "core/Account/LowerIDText.hpp"

namespace tallowmere {

base::Bytes DeletionBinding::additionalData() const {
  return base::bytesOf("tallowmere/deletion/v1|" + lowerIDText(owner) + "|" + lowerIDText(recordID) + "|" + kind + "|" +
                       lowerIDText(objectID) + "|" + deletedAt);
}

namespace DeletionSeal {

std::expected<base::Bytes, SealingFailure> seal(const DeletionBinding& binding, const AccountKey& accountKey,
                                                const AESGCM::Nonce& nonce) {
  base::Bytes out(nonce.begin(), nonce.end());
  // Nothing is encrypted, so only the tag follows the nonce already in `out`: 12 + 0 + 16 = 28
  // bytes.
  auto sealed = AESGCM::sealAppending(accountKey.bytes(), nonce, binding.additionalData(), {}, out);
  if (!sealed) return std::unexpected(sealed.error());
  return out;
}

bool verifies(base::ByteView seal, const DeletionBinding& binding, const AccountKey& accountKey) {
  // Must precede the slicing below: first() and last() need enough bytes, and exactly 28 leaves
  // none unchecked between nonce and tag.
  if (seal.size() != accountSealCount) return false;
  base::Bytes plaintext;
  return AESGCM::openAppending(accountKey.bytes(), seal.first(AESGCM::nonceCount), binding.additionalData(), {},
                               seal.last(AESGCM::tagCount), plaintext) &&
         plaintext.empty();
}

}  // namespace DeletionSeal

}  // namespace tallowmere
