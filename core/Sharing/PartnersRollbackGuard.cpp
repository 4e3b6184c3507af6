/*
 * Decides whether an answer may stand as the partners file, given the newest one this computer has
 * noted, and keeps that note. The static check is the rule alone; the member one feeds it the note
 * from the store. Callers ask first, then open the file, and note it only once it has opened.
 */
#include "core/Sharing/PartnersRollbackGuard.hpp"

#include "base/Digest.hpp"
#include "base/Hex.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Shares/StoreShares.hpp"

namespace tallowmere {

PartnersRollbackGuard::PartnersRollbackGuard(std::shared_ptr<RecordStore> store, const base::UUID& accountID)
    : store_(std::move(store)), accountID_(accountID) {}

std::string PartnersRollbackGuard::digest(const SealedBytes& sealed) {
  base::Bytes whole;
  whole.reserve(1 + sealed.nonce.size() + sealed.ciphertext.size());
  // The nonce's length first, so that no other split of the same bytes gives the same digest.
  whole.push_back(static_cast<std::uint8_t>(sealed.nonce.size() & 0xFF));
  whole.insert(whole.end(), sealed.nonce.begin(), sealed.nonce.end());
  whole.insert(whole.end(), sealed.ciphertext.begin(), sealed.ciphertext.end());
  auto hashed = base::digest::sha256(whole);
  // Without a digest nothing matches: the file is then taken only at a newer revision.
  return hashed ? base::hex::encode(*hashed) : std::string();
}

bool PartnersRollbackGuard::admits(const std::optional<PartnersSeen>& seen, const PartnersRow& row) {
  if (!seen) return true;
  if (!row.sealed) return false;
  // With 7 seen, 8 is admitted whatever its bytes, 6 is refused, and another 7 goes on to the
  // digest.
  if (row.revision != seen->revision) return row.revision > seen->revision;
  // An empty digest means hashing failed; two failures would otherwise compare equal.
  return !seen->digest.empty() && digest(*row.sealed) == seen->digest;
}

bool PartnersRollbackGuard::admits(const PartnersRow& row) const {
  // Without a store nothing counts as seen, so the answer is admitted.
  return admits(store_ ? store_->shares().partnersSeen(accountID_) : std::nullopt, row);
}

void PartnersRollbackGuard::noteOpened(const PartnersRow& row) const {
  if (store_ && row.sealed) (void)store_->shares().notePartnersSeen(accountID_, {row.revision, digest(*row.sealed)});
}

void PartnersRollbackGuard::noteWritten(std::int64_t revision, const SealedBytes& sealed) const {
  if (store_) (void)store_->shares().notePartnersSeen(accountID_, {revision, digest(sealed)});
}

}  // namespace tallowmere
