/*
 * Makes the seals that go along with deleting a record, a share, an agreement or an account. For
 * these the partners file is opened, and pairKey joins this account's key pair with the public key
 * pinned for the partner; the resulting key seals the ids involved. passOn stands apart and seals
 * an already deleted details object with the account key. Service calls go through call, which
 * gets its token from authorize_. Throughout, an error means that a step failed, while an empty
 * result means that there is nothing to seal or no key to do it with.
 */
#include "core/Sharing/DeletionSealer.hpp"

#include <algorithm>

#include "core/Account/DeletionSeal.hpp"
#include "core/Sharing/PartnersRollbackGuard.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Shares/StoreShares.hpp"

namespace tallowmere {

// pair_ points to a locked optional, so the const methods can fill this cache, also from several
// threads.
DeletionSealer::DeletionSealer(std::shared_ptr<RecordStore> store, std::shared_ptr<ServiceClient> service,
                               const base::UUID& accountID, const AccountKey& accountKey, Authorize authorize)
    : store_(std::move(store)),
      service_(std::move(service)),
      accountID_(accountID),
      accountKey_(accountKey),
      authorize_(std::move(authorize)),
      pair_(std::make_shared<base::Locked<std::optional<ShareKeyPair>>>()) {}

// authorize_ only passes on success or an error, so the typed answer is carried out in box. Should
// authorize_ run the body more than once, the last answer counts.
template <typename T>
ServiceResult<T> DeletionSealer::call(const std::function<ServiceResult<T>(const std::string&)>& body) const {
  std::optional<ServiceResult<T>> box;
  auto done = authorize_([&](const std::string& token) -> ServiceDone {
    box = body(token);
    // The error is also handed to authorize_, which otherwise would take a failed call for a
    // success.
    if (!*box) return std::unexpected(box->error());
    return {};
  });
  if (!done) return std::unexpected(done.error());
  if (!box) return std::unexpected(ServiceError(ServiceBadAnswer{}));  // the body never ran to its end
  return std::move(*box);
}

// Gives an empty result when the service holds no private key copy, when the copy does not open
// with the account key, or when it does not fit the listed public key. None of these is cached, so
// the next call asks the service again.
ServiceResult<std::optional<ShareKeyPair>> DeletionSealer::sharePair() const {
  if (auto cached = pair_->get()) return cached;
  auto keys = call<ServiceKeys>([&](const std::string& token) { return service_->account().keys(token); });
  if (!keys) return std::unexpected(keys.error());
  if (!keys->privateKeyCopy) return std::optional<ShareKeyPair>();
  auto opened = ShareKeyPair::open(*keys->privateKeyCopy, accountKey_, accountID_);
  if (!opened) return std::optional<ShareKeyPair>();
  // The comparison is made only if the service lists a public key. A pair that differs from it is
  // not used for sealing.
  if (keys->publicKey && !std::ranges::equal(*keys->publicKey, opened->publicKey()))
    return std::optional<ShareKeyPair>();
  pair_->set(*opened);  // two callers may both get here: both hold the same pair
  return std::optional(*opened);
}

// Has three outcomes: an error if the call fails or the guard does not admit the row, no file if
// the sealed one does not open, and an empty file if none was stored yet. With either of the last
// two, pairKey finds no key.
ServiceResult<std::optional<PartnersFile>> DeletionSealer::partnersForSealing() const {
  auto row = call<PartnersRow>([&](const std::string& token) { return service_->shares().partners(token); });
  if (!row) return std::unexpected(row.error());
  // An older file, or none, handed back as current: no seal is made from what it pins.
  const PartnersRollbackGuard guard(store_, accountID_);
  if (!guard.admits(*row)) return std::unexpected(ServiceError(ServiceBadAnswer{}));
  if (!row->sealed) return std::optional(PartnersFile());
  auto opened = PartnersFile::open(*row->sealed, accountKey_, accountID_, row->revision);
  if (!opened) return std::optional<PartnersFile>();
  // Noted only after the file has opened, so a row that cannot be read never becomes what later
  // rows are measured against.
  guard.noteOpened(*row);
  return std::optional(std::move(*opened));
}

// The partner's public key comes only from the partners file, never from a service answer. A
// partner who is not in the file, or has no usable key there, gives an empty result and not an
// error.
ServiceResult<std::optional<SharingPairKey>> DeletionSealer::pairKey(
    const base::UUID& partnerAccount, const std::optional<PartnersFile>& partners) const {
  if (!partners) return std::optional<SharingPairKey>();
  const auto* partner = partners->partner(partnerAccount);
  auto publicKey = partner ? partner->key() : std::nullopt;
  if (!publicKey) return std::optional<SharingPairKey>();
  auto pair = sharePair();
  if (!pair) return std::unexpected(pair.error());
  // The check before this one catches a failed call; this one catches an account without a usable
  // pair, which is no failure.
  if (!*pair) return std::optional<SharingPairKey>();
  auto key = SharingPairKey::make(**pair, accountID_, *publicKey, partnerAccount);
  if (!key) return std::optional<SharingPairKey>();
  return std::optional(std::move(*key));
}

// The sources are tried in a fixed order: the account proved when sending, then the claim the
// service lists, then the claim noted on the row. Empty means that no partner is known, as with a
// link nobody has claimed.
std::optional<base::UUID> DeletionSealer::partnerOf(const ShareRow& row, const AccountShares& listed) const {
  if (row.provedAccountID) return row.provedAccountID;
  auto sent = std::ranges::find(listed.sent, row.id, &SentShare::id);
  if (sent != listed.sent.end() && sent->claimedByAccountID) return sent->claimedByAccountID;
  return row.claimedByAccountID;
}

// The seal covers the share, the record id on the sender's side and this account as the one
// deleting.
ShareDeletionSeal DeletionSealer::recordSeal(const SharingPairKey& key, const base::UUID& shareID,
                                             const base::UUID& senderRecord) const {
  auto seal = key.deletionSeal(SharingPairKey::RecordDeletion{shareID, senderRecord, accountID_});
  return {shareID, base::Bytes(seal.begin(), seal.end())};
}

// Covers both directions: shares of this record sent to others, and the one share through which
// the record itself was received. Partners without a key are skipped, but a failed call gives up
// the whole list, so the caller never takes a partial list for a full one.
ServiceResult<std::vector<ShareDeletionSeal>> DeletionSealer::shareSeals(const base::UUID& recordID) const {
  auto rows = store_->shares().shares(recordID);
  std::erase_if(rows,
                [](const ShareRow& row) { return row.state != ShareState::sent && row.state != ShareState::claimed; });
  auto received = store_->shares().received(recordID);
  // A record that was never shared ends here, without a call to the service.
  if (rows.empty() && !received) return std::vector<ShareDeletionSeal>{};

  auto listed = call<AccountShares>([&](const std::string& token) { return service_->shares().shares(token); });
  if (!listed) return std::unexpected(listed.error());
  auto partners = partnersForSealing();
  if (!partners) return std::unexpected(partners.error());

  std::vector<ShareDeletionSeal> seals;
  for (const auto& row : rows) {
    auto partner = partnerOf(row, *listed);
    if (!partner) continue;
    auto key = pairKey(*partner, *partners);
    if (!key) return std::unexpected(key.error());
    if (*key) seals.push_back(recordSeal(**key, row.id, recordID));
  }
  if (received) {
    // Both ids must match: the same share may be listed with another record as its claimed copy,
    // and that one is not being deleted.
    auto claimed = std::ranges::find_if(listed->claimed, [&](const ClaimedShare& share) {
      return share.id == received->shareID && share.claimedRecordID == recordID;
    });
    if (claimed != listed->claimed.end()) {
      auto key = pairKey(claimed->senderAccountID, *partners);
      if (!key) return std::unexpected(key.error());
      // Uses the sender's record id and not the local one, since recordSeal expects the sender's.
      // For the rows above the two are the same, because there this account is the sender.
      if (*key) seals.push_back(recordSeal(**key, received->shareID, claimed->senderRecordID));
    }
  }
  // The seal for a received share is added last, so it is the first to go when the list is over
  // the limit.
  if (seals.size() > mostShareSeals) seals.resize(mostShareSeals);
  return seals;
}

ServiceResult<std::vector<ShareDeletionSeal>> DeletionSealer::shareSeal(const ShareRow& row) const {
  auto listed = call<AccountShares>([&](const std::string& token) { return service_->shares().shares(token); });
  if (!listed) return std::unexpected(listed.error());
  auto partner = partnerOf(row, *listed);
  // Decided before the partners file is fetched, so a share without a known partner costs only one
  // call.
  if (!partner) return std::vector<ShareDeletionSeal>{};
  auto partners = partnersForSealing();
  if (!partners) return std::unexpected(partners.error());
  auto key = pairKey(*partner, *partners);
  if (!key) return std::unexpected(key.error());
  if (!*key) return std::vector<ShareDeletionSeal>{};
  return std::vector{recordSeal(**key, row.id, row.recordID)};
}

ServiceResult<std::optional<MomentSeal>> DeletionSealer::agreementSeal(const base::UUID& agreementID,
                                                                       const base::UUID& partnerAccount,
                                                                       SharingPairKey::Moment at) const {
  auto partners = partnersForSealing();
  if (!partners) return std::unexpected(partners.error());
  auto key = pairKey(partnerAccount, *partners);
  if (!key) return std::unexpected(key.error());
  if (!*key) return std::optional<MomentSeal>();
  // The time is turned into text once, and that same text is both sealed and returned. Formatting
  // it a second time could give text that the seal does not match.
  auto sealedAt = SharingPairKey::momentText(at);
  auto seal = (*key)->deletionSeal(SharingPairKey::AgreementDeletion{agreementID, accountID_, sealedAt});
  return std::optional(MomentSeal{base::Bytes(seal.begin(), seal.end()), std::move(sealedAt)});
}

ServiceResult<DeletionSealer::AccountSeals> DeletionSealer::accountSeals(SharingPairKey::Moment at) const {
  AccountSeals result{{}, SharingPairKey::momentText(at)};
  auto partners = partnersForSealing();
  if (!partners) return std::unexpected(partners.error());
  // Without a readable partners file the result has no seals but still carries the time.
  if (!*partners) return result;
  const auto& all = (*partners)->partners;
  // The limit applies to the partners looked at, not to the seals made. With a limit of 3 and no
  // key for the second partner, two seals come back and a fourth partner is not tried.
  for (std::size_t i = 0; i < std::min(all.size(), mostAccountSeals); ++i) {
    auto key = pairKey(all[i].accountID, *partners);
    if (!key) return std::unexpected(key.error());
    if (!*key) continue;
    auto seal = (*key)->deletionSeal(SharingPairKey::AccountDeletion{accountID_, result.sealedAt});
    result.seals.push_back({all[i].accountID, base::Bytes(seal.begin(), seal.end())});
  }
  return result;
}

// Returns the new revision if a seal was stored, and an empty result if there was nothing to do:
// the object is not deleted, already has this account's seal, or the service answered with a
// conflict.
std::expected<std::optional<std::int64_t>, DeletionSealer::PassOnFailure> DeletionSealer::passOn(
    const base::UUID& recordID) const {
  auto row = call<SyncObjectRow>(
      [&](const std::string& token) { return service_->objects().object(token, SyncObjectKind::details, recordID); });
  if (!row) return std::unexpected(row.error());
  if (!row->deletedAt) return std::optional<std::int64_t>();
  // All three conditions must hold. A seal of another length, or one stored with a deletion kind,
  // does not count as this account's own and is replaced below.
  if (row->deletionSeal && row->deletionSeal->size() == DeletionSeal::accountSealCount && !row->deletionKind)
    return std::optional<std::int64_t>();  // this account's own seal is there already
  // recordID appears twice because the details object is stored under the id of its record. The
  // deletion time is the one from the row, and the same value goes to sealDeletion, so the seal
  // and the request agree.
  const DeletionBinding binding{accountID_, recordID, "details", recordID, *row->deletedAt};
  // AES-GCM must never use a nonce twice with the same key, so each seal gets a new random one.
  auto seal = DeletionSeal::seal(binding, accountKey_, AESGCM::randomNonce());
  if (!seal) return std::unexpected(seal.error());
  auto revision = call<std::int64_t>([&](const std::string& token) {
    return service_->objects().sealDeletion(token, SyncObjectKind::details, recordID, *seal, *row->deletedAt);
  });
  if (!revision) {
    const auto* refused = std::get_if<ServiceRefused>(&revision.error());
    // A conflict counts as nothing to pass on. Other refusals and failures go back to the caller.
    if (refused && refused->status == 409) return std::optional<std::int64_t>();
    return std::unexpected(revision.error());
  }
  return std::optional(*revision);
}

}  // namespace tallowmere
