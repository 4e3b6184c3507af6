/*
 * Seals a share key and opens it again as mirror images. `wrap` pairs the ephemeral and then the
 * sender's private key with the recipient's public key; `unwrap` pairs the recipient's private key
 * with the ephemeral and then the sender's public key. Both ends so reach the same two secrets in
 * the same order, which `wrapKeyOf` turns into one key. Sender, recipient and share must also
 * match on both ends, because the context enters the derivation and the seal.
 */
#include "core/Sharing/StandingShareKeyWrap.hpp"

#include <openssl/crypto.h>

#include <algorithm>

#include "core/Account/KeyDerivation.hpp"
#include "core/Account/LowerIDText.hpp"
#include "core/Account/ShareKeyPair.hpp"
#include "core/Sharing/P256.hpp"

namespace tallowmere::StandingShareKeyWrap {

namespace {

// The offsets are 65 for the nonce, 77 for the sealed key and 109 for the tag, which runs to byte
// 125.
constexpr std::size_t wrapNonceAt = P256::publicKeyCount;
constexpr std::size_t wrapBoxAt = wrapNonceAt + AESGCM::nonceCount;
constexpr std::size_t wrapTagAt = wrapBoxAt + SymmetricKey::byteCount;

// The wrapping key of two agreements; none when either agreement fails. Secrets are wiped.
std::optional<SymmetricKey> wrapKeyOf(const ShareKeyPair& first, base::ByteView firstPeer, const ShareKeyPair& second,
                                      base::ByteView secondPeer, base::ByteView context) {
  // Both agreements run before either is tested. Returning early when the second fails would leave
  // the first secret unwiped.
  auto one = P256::sharedSecret(first, firstPeer);
  auto two = P256::sharedSecret(second, secondPeer);
  std::optional<SymmetricKey> key;
  if (one && two) key = wrappingKey(*one, *two, context);
  if (one) OPENSSL_cleanse(one->data(), one->size());
  if (two) OPENSSL_cleanse(two->data(), two->size());
  return key;
}

}  // namespace

// The ids stay in the order sender, recipient and are not sorted, so a wrap from one account to
// another does not open as one in the other direction.
base::Bytes info(const base::UUID& sender, const base::UUID& recipient, const base::UUID& shareID) {
  return base::bytesOf("tallowmere/standing-share/v1|" + lowerIDText(sender) + "|" + lowerIDText(recipient) + "|" +
                       lowerIDText(shareID));
}

SymmetricKey wrappingKey(base::ByteView first, base::ByteView second, base::ByteView context) {
  base::Bytes material;
  // Reserving the full size keeps the second insert from reallocating, which would release a
  // buffer still holding the first secret before the wipe below.
  material.reserve(first.size() + second.size());
  material.insert(material.end(), first.begin(), first.end());
  material.insert(material.end(), second.begin(), second.end());
  auto derived = KeyDerivation::hkdfSHA256(material, {}, context, SymmetricKey::byteCount);
  OPENSSL_cleanse(material.data(), material.size());
  auto key = *SymmetricKey::fromBytes(derived);
  OPENSSL_cleanse(derived.data(), derived.size());
  return key;
}

std::expected<Wrapped, WrapFailure> wrap(const ShareKey& key, const base::UUID& sender,
                                         const ShareKeyPair& senderPrivate, const base::UUID& recipient,
                                         base::ByteView recipientPublic, const base::UUID& shareID,
                                         const ShareKeyPair& ephemeral, const AESGCM::Nonce& nonce) {
  auto context = info(sender, recipient, shareID);
  auto wrapping = wrapKeyOf(ephemeral, recipientPublic, senderPrivate, recipientPublic, context);
  if (!wrapping) return std::unexpected(WrapFailure{WrapFailure::Kind::keyAgreement});
  base::Bytes box;
  if (!AESGCM::sealAppending(wrapping->view(), nonce, context, key.bytes(), box))
    return std::unexpected(WrapFailure{WrapFailure::Kind::sealing});
  // The box holds the sealed key and its tag, 32 + 16 bytes, so the three copies fill 65 + 12 + 48
  // = 125 bytes exactly.
  Wrapped out{};
  auto at = std::copy(ephemeral.publicKey().begin(), ephemeral.publicKey().end(), out.begin());
  at = std::copy(nonce.begin(), nonce.end(), at);
  std::copy(box.begin(), box.end(), at);
  return out;
}

std::expected<ShareKey, ShareUnreadable> unwrap(base::ByteView wrapped, const base::UUID& sender,
                                                base::ByteView senderPublic, const base::UUID& recipient,
                                                const ShareKeyPair& recipientPrivate, const base::UUID& shareID) {
  // The exact length is what keeps every slice taken below in range.
  if (wrapped.size() != byteCount) return std::unexpected(ShareUnreadable{});
  auto ephemeralPublic = wrapped.first(P256::publicKeyCount);
  auto context = info(sender, recipient, shareID);
  auto wrapping = wrapKeyOf(recipientPrivate, ephemeralPublic, recipientPrivate, senderPublic, context);
  if (!wrapping) return std::unexpected(ShareUnreadable{});
  base::Bytes plain;
  if (!AESGCM::openAppending(wrapping->view(), wrapped.subspan(wrapNonceAt, AESGCM::nonceCount), context,
                             wrapped.subspan(wrapBoxAt, SymmetricKey::byteCount), wrapped.subspan(wrapTagAt), plain))
    return std::unexpected(ShareUnreadable{});
  auto key = ShareKey::fromBytes(plain);
  // Wiped before the key is tested, so neither outcome leaves the plain bytes behind.
  OPENSSL_cleanse(plain.data(), plain.size());
  if (!key) return std::unexpected(ShareUnreadable{});
  return *key;
}

}  // namespace tallowmere::StandingShareKeyWrap
