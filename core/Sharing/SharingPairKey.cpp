/*
 * Derives the key of two partner accounts and turns each word they exchange into text joined by
 * "|" that is MACed under it. For each kind of word one message builder serves both the proving
 * and the verifying method, so a change to a field or its order changes both at once, and proofs
 * made before it stop verifying. Each message opens with a word of its own, such as "ask" or
 * "ack", so a proof of one kind does not pass for another. An agreement's message takes in the
 * ask's proof, and an acknowledgement's takes in the agreement's, which ties the steps together in
 * that order.
 */
#include "core/Sharing/SharingPairKey.hpp"

#include <openssl/crypto.h>

#include <utility>

#include "base/Hex.hpp"
#include "base/Overloaded.hpp"
#include "core/Account/KeyDerivation.hpp"
#include "core/Account/LowerIDText.hpp"
#include "core/Account/ShareKeyPair.hpp"
#include "core/Service/Wire.hpp"
#include "core/Sharing/P256.hpp"

namespace tallowmere {

namespace {

// The views may point into temporaries of the call, which live until the whole expression ends.
// The first field must not be empty, or its separator is dropped: {"", "a"} gives "a". Later empty
// fields keep theirs: {"a", "", "b"} gives "a||b".
std::string pairKeyFields(std::initializer_list<std::string_view> fields) {
  std::string text;
  for (auto field : fields) {
    if (!text.empty()) text += '|';
    text.append(field);
  }
  return text;
}

}  // namespace

std::expected<SharingPairKey, SharingPairKey::KeyAgreementFailure> SharingPairKey::make(
    const ShareKeyPair& own, const base::UUID& ownAccount, base::ByteView partnerPublic,
    const base::UUID& partnerAccount) {
  auto secret = P256::sharedSecret(own, partnerPublic);
  if (!secret) return std::unexpected(KeyAgreementFailure{});
  auto first = lowerIDText(ownAccount);
  auto second = lowerIDText(partnerAccount);
  // Each side passes its own account first, so without the swap the two ends would derive
  // different keys. With ids "b" and "a" both get "a|b".
  if (second < first) std::swap(first, second);
  auto pair = first + "|" + second;
  auto derived =
      KeyDerivation::hkdfSHA256(*secret, {}, base::bytesOf("tallowmere/sharing/v1|" + pair), SymmetricKey::byteCount);
  OPENSSL_cleanse(secret->data(), secret->size());
  // Dereferenced without a check because exactly `byteCount` bytes were asked of the derivation.
  auto key = *SymmetricKey::fromBytes(derived);
  OPENSSL_cleanse(derived.data(), derived.size());
  return SharingPairKey(key, std::move(pair));
}

std::string SharingPairKey::hex(base::ByteView bytes) { return base::hex::encode(bytes, base::hex::Case::lower); }

std::string SharingPairKey::momentText(Moment moment) { return Wire::momentText(moment); }

base::Bytes SharingPairKey::askMessage(const base::UUID& agreement, const base::UUID& asker, std::string_view askedAt) {
  return base::bytesOf(pairKeyFields({"ask", lowerIDText(agreement), lowerIDText(asker), askedAt}));
}

HMACSHA256::Code SharingPairKey::askProof(const base::UUID& agreement, const base::UUID& asker, Moment askedAt) const {
  return HMACSHA256::code(bytes(), askMessage(agreement, asker, momentText(askedAt)));
}

bool SharingPairKey::verifiesAsk(base::ByteView proof, const base::UUID& agreement, const base::UUID& asker,
                                 std::string_view askedAt) const {
  return HMACSHA256::verifies(proof, bytes(), askMessage(agreement, asker, askedAt));
}

// Goes through the same text as `askProof`, so moments that differ below the millisecond verify
// alike: 250999 µs and 250000 µs both read ".250".
bool SharingPairKey::verifiesAsk(base::ByteView proof, const base::UUID& agreement, const base::UUID& asker,
                                 Moment askedAt) const {
  return verifiesAsk(proof, agreement, asker, momentText(askedAt));
}

base::Bytes SharingPairKey::agreeMessage(const base::UUID& askID, const std::optional<base::Bytes>& askProof,
                                         const base::UUID& agreer) const {
  // Without a proof the ask's id stands twice, "agree|<pair>|<ask>|<ask>|<agreer>", so the number
  // of fields stays the same.
  auto ask = lowerIDText(askID);
  auto proofField = askProof ? hex(*askProof) : ask;
  return base::bytesOf(pairKeyFields({"agree", pair_, ask, proofField, lowerIDText(agreer)}));
}

HMACSHA256::Code SharingPairKey::agreeProof(const base::UUID& askID, const std::optional<base::Bytes>& askProof,
                                            const base::UUID& agreer) const {
  return HMACSHA256::code(bytes(), agreeMessage(askID, askProof, agreer));
}

bool SharingPairKey::verifiesAgreement(base::ByteView proof, const base::UUID& askID,
                                       const std::optional<base::Bytes>& askProof, const base::UUID& agreer) const {
  return HMACSHA256::verifies(proof, bytes(), agreeMessage(askID, askProof, agreer));
}

base::Bytes SharingPairKey::ackMessage(base::ByteView agreeProof, const base::UUID& acker) const {
  return base::bytesOf(pairKeyFields({"ack", pair_, hex(agreeProof), lowerIDText(acker)}));
}

HMACSHA256::Code SharingPairKey::ackProof(base::ByteView agreeProof, const base::UUID& acker) const {
  return HMACSHA256::code(bytes(), ackMessage(agreeProof, acker));
}

bool SharingPairKey::verifiesAck(base::ByteView proof, base::ByteView agreeProof, const base::UUID& acker) const {
  return HMACSHA256::verifies(proof, bytes(), ackMessage(agreeProof, acker));
}

// The visit has one lambda for each alternative, so a new kind of deletion does not compile until
// it gets a message here. `sealedAt` goes in as the text it is, without parsing or formatting,
// since one changed character would change the code.
base::Bytes SharingPairKey::deletionMessage(const Deletion& deletion) const {
  return base::bytesOf(
      std::visit(base::Overloaded{
                     [this](const RecordDeletion& d) {
                       return pairKeyFields(
                           {"delete", pair_, lowerIDText(d.shareID), lowerIDText(d.senderRecord), lowerIDText(d.by)});
                     },
                     [this](const AgreementDeletion& d) {
                       return pairKeyFields({"delete-all", pair_, lowerIDText(d.id), lowerIDText(d.by), d.sealedAt});
                     },
                     [this](const AccountDeletion& d) {
                       return pairKeyFields({"delete-account", pair_, lowerIDText(d.by), d.sealedAt});
                     },
                 },
                 deletion));
}

HMACSHA256::Code SharingPairKey::deletionSeal(const Deletion& deletion) const {
  return HMACSHA256::code(bytes(), deletionMessage(deletion));
}

bool SharingPairKey::verifiesDeletion(base::ByteView seal, const Deletion& deletion) const {
  if (seal.size() != deletionSealCount) return false;
  return HMACSHA256::verifies(seal, bytes(), deletionMessage(deletion));
}

}  // namespace tallowmere
