/*
 * Seals a small record of the partners file's revision and digest under the account key, and opens
 * it again. The sealed bytes are the nonce, the ciphertext and the tag, in that order. Both
 * directions rebuild the same additional data from the account id, so bytes sealed for one account
 * do not open for another.
 */
#include "core/Sharing/PartnersCheckpoint.hpp"

#include "core/Account/AccountKey.hpp"
#include "core/Account/LowerIDText.hpp"
#include "packages/formats/FieldList.hpp"
#include "packages/formats/JSONCoding.hpp"
#include "packages/formats/ObjectReader.hpp"
#include "packages/formats/ObjectWriter.hpp"

namespace tallowmere {

namespace {

template <typename Coder, typename Record>
void codePartnersCheckpoint(Coder& coder, Record& checkpoint) {
  MARLOWGATE_FIELDS(coder, checkpoint, version, partnersRevision, partnersDigest);
}

}  // namespace

// Derived from the account id, so the same account gets the same object id without storing it;
// changing the name text would move the object.
base::UUID PartnersCheckpoint::objectID(const base::UUID& accountID) {
  return base::UUID::nameBased(accountID, "tallowmere/partners-checkpoint");
}

// Authenticated but not stored. Any change to this text, even in letter case, keeps existing
// checkpoints from opening.
base::Bytes PartnersCheckpoint::additionalData(const base::UUID& accountID) {
  return base::bytesOf("tallowmere/partners-checkpoint/v1|" + lowerIDText(accountID) + "|" +
                       lowerIDText(objectID(accountID)));
}

std::expected<base::Bytes, SealingFailure> PartnersCheckpoint::seal(const AccountKey& key,
                                                                    const base::UUID& accountID) const {
  auto text = marlowgate::encodeJSON(*this, marlowgate::JSONStyle::pretty);
  if (!text) return std::unexpected(SealingFailure{});
  // Fresh for each seal, because AES-GCM breaks down when a nonce repeats under one key.
  const auto nonce = AESGCM::randomNonce();
  base::Bytes sealed(nonce.begin(), nonce.end());
  auto done = AESGCM::sealAppending(key.bytes(), nonce, additionalData(accountID), base::bytesOf(*text + "\n"), sealed);
  if (!done) return std::unexpected(done.error());
  return sealed;
}

std::optional<PartnersCheckpoint> PartnersCheckpoint::open(base::ByteView sealed, const AccountKey& key,
                                                           const base::UUID& accountID) {
  // Requires at least one byte of ciphertext, and keeps the slices below within the input.
  if (sealed.size() < AESGCM::nonceCount + AESGCM::tagCount + 1) return std::nullopt;
  const auto nonce = sealed.first(AESGCM::nonceCount);
  const auto box = sealed.subspan(AESGCM::nonceCount);
  base::Bytes plaintext;
  if (!AESGCM::openAppending(key.bytes(), nonce, additionalData(accountID), box.first(box.size() - AESGCM::tagCount),
                             box.last(AESGCM::tagCount), plaintext))
    return std::nullopt;
  auto checkpoint = marlowgate::decodeJSON<PartnersCheckpoint>(base::textOf(plaintext));
  // Older versions are accepted and newer ones refused; a revision below 1 makes the whole
  // checkpoint unusable.
  if (!checkpoint || checkpoint->version > currentVersion || checkpoint->partnersRevision < 1) return std::nullopt;
  return std::move(*checkpoint);
}

void decode(marlowgate::ObjectReader& in, PartnersCheckpoint& checkpoint) { codePartnersCheckpoint(in, checkpoint); }
void encode(marlowgate::ObjectWriter& out, const PartnersCheckpoint& checkpoint) {
  codePartnersCheckpoint(out, checkpoint);
}

}  // namespace tallowmere
