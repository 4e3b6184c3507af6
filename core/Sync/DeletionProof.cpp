/*
 * Weighs the claim a tombstone carries against what this computer holds. `judge` tries the
 * account's own seal first, then, for a record's details, the partner's pair seal, and otherwise
 * answers unproved, saying whether sharing is involved and, if known, with whom. The pair checks
 * take the record's shares and received block from `Own` and the partners from `partners()`, which
 * keeps its first successful answer for later calls. False means not proved; an error means the
 * question could not be settled, and it goes up to the caller.
 */
#include "core/Sync/DeletionProof.hpp"

#include <algorithm>
#include <cctype>

#include "core/Account/DeletionSeal.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/Shares/StoreShares.hpp"
#include "packages/formats/OutsideTime.hpp"

namespace tallowmere {

namespace {

// "2026-03-04T05:06:07.890Z" exactly: UTC with three digits of milliseconds.
std::optional<std::chrono::system_clock::time_point> proofSealedMoment(const std::string& text) {
  // Each 'd' stands for one digit and every other character for itself. An impossible date such as
  // month 13 passes this loop and is left to `fromText`.
  constexpr std::string_view shape = "dddd-dd-ddTdd:dd:dd.dddZ";
  if (text.size() != shape.size()) return std::nullopt;
  for (std::size_t i = 0; i < shape.size(); ++i) {
    // The cast matters: `std::isdigit` is undefined for a negative `char`, which a non-ASCII byte
    // can be.
    const bool digit = std::isdigit(static_cast<unsigned char>(text[i])) != 0;
    if (shape[i] == 'd' ? !digit : text[i] != shape[i]) return std::nullopt;
  }
  return marlowgate::OutsideTime::fromText(text);
}

// A share's or a received record's time on the clock; one beyond the clock's reach (a received
// manifest may say anything) is held at its nearest end.
std::chrono::system_clock::time_point proofMoment(const marlowgate::Timestamp& stamp) { return stamp.date(); }

}  // namespace

// A null `sealer` is replaced by `NoSharingSeals`, so the other methods call `sealer_` without a
// check.
DeletionProof::DeletionProof(std::shared_ptr<RecordStore> store, base::UUID accountID, AccountKey accountKey,
                             std::shared_ptr<SharingSeals> sealer, Now now)
    : store_(std::move(store)),
      accountID_(accountID),
      accountKey_(accountKey),
      sealer_(sealer ? std::move(sealer) : std::make_shared<NoSharingSeals>()),
      now_(std::move(now)),
      partnersRead_(std::make_shared<base::Locked<std::optional<std::optional<PartnersFile>>>>()) {}

DeletionClaim DeletionProof::claimOf(const SyncObjectRow& row) {
  return {row.deletionSeal,        row.deletionSealedAt, row.deletionKind,          row.deletionShareID,
          row.deletionAgreementID, row.deletionBy,       row.deletionSenderRecordID};
}

DeletionProof::Own DeletionProof::Own::of(RecordStore& store, const base::UUID& recordID) {
  Own own;
  for (auto& share : store.shares().shares(recordID))
    if (share.state == ShareState::sent || share.state == ShareState::claimed || share.state == ShareState::deleted)
      own.shares.push_back(std::move(share));
  // The received block counts only when the details in the folder name this very record; otherwise
  // `received` stays empty, as it does when the record or its details cannot be read.
  if (auto record = store.record(recordID))
    if (auto details = DetailsStore::read(record->folder()); details && details->id == recordID)
      own.received = details->received;
  return own;
}

// The account on the sending side of a received record. An account named in the details wins;
// failing that, it is the partner whose `viaShareID` is the share the record came by, which needs
// the partners file.
std::optional<base::UUID> DeletionProof::Own::sender(const std::optional<PartnersFile>& partners) const {
  if (!received) return std::nullopt;
  if (received->fromAccountID) return received->fromAccountID;
  if (!partners) return std::nullopt;
  for (const auto& partner : partners->partners)
    if (partner.viaShareID == received->shareID) return partner.accountID;
  return std::nullopt;
}

ServiceResult<std::optional<PartnersFile>> DeletionProof::partners() {
  // The outer optional tells whether the file was read, the inner one whether there was a file, so
  // "no file" is remembered as an answer too. A failed read is not kept, and the next call tries
  // again.
  if (auto read = partnersRead_->get()) return *read;
  // Read outside the lock; two first uses at once may both read, and the later answer stays.
  auto file = sealer_->partnersForSealing();
  if (!file) return std::unexpected(file.error());
  partnersRead_->set(*file);
  return *file;
}

ServiceResult<DeletionVerdict> DeletionProof::judge(const SyncObjectRow& row) {
  if (!row.deletedAt) return DeletionVerdict{DeletionVerdict::NotADeletion{}};
  return judge(row.recordID, row.kind, row.objectID, claimOf(row), row.deviceID == SyncObjectRow::serviceDeviceID());
}

ServiceResult<DeletionVerdict> DeletionProof::judge(const base::UUID& recordID, SyncObjectKind kind,
                                                    const base::UUID& objectID, const DeletionClaim& claim,
                                                    bool writtenByService) {
  // The seal's length picks the check it is put to. A seal of this length that does not verify is
  // not refused here: the judgement goes on and can still end as unproved.
  if (claim.seal && claim.seal->size() == DeletionSeal::accountSealCount && claim.sealedAt) {
    DeletionBinding binding{accountID_, recordID, std::string(base::toText(kind)), objectID, *claim.sealedAt};
    if (DeletionSeal::verifies(*claim.seal, binding, accountKey_))
      return DeletionVerdict{DeletionVerdict::Proved{DeletionVerdict::Proof::account}};
  }
  const auto own = Own::of(*store_, recordID);
  // A partner's seal speaks for a whole record, so it is considered just for the details object,
  // whose ID equals the record's.
  if (kind == SyncObjectKind::details && objectID == recordID) {
    auto pair = provedByPair(recordID, claim, own);
    if (!pair) return std::unexpected(pair.error());
    if (*pair) return DeletionVerdict{DeletionVerdict::Proved{DeletionVerdict::Proof::pair}};
  }
  std::optional<base::UUID> sender;
  // The partners file is asked for only when the details do not name the sender, so that a failure
  // to read it does not stop a judgement that can do without it.
  if (own.received && !own.received->fromAccountID) {
    auto file = partners();
    if (!file) return std::unexpected(file.error());
    sender = own.sender(*file);
  } else {
    sender = own.sender(std::nullopt);
  }
  // The first share with a proved account names the other side; the sender of a received record is
  // used when no share does.
  std::optional<base::UUID> other;
  for (const auto& share : own.shares)
    if (share.provedAccountID) {
      other = share.provedAccountID;
      break;
    }
  if (!other) other = sender;
  // A tombstone the service wrote itself is marked shared even if this computer knows of no
  // sharing for the record.
  return DeletionVerdict{DeletionVerdict::Unproved{writtenByService || own.isShared(), other}};
}

ServiceResult<bool> DeletionProof::provedByPair(const base::UUID& recordID, const DeletionClaim& claim,
                                                const Own& own) {
  if (!claim.seal || claim.seal->size() != SharingPairKey::deletionSealCount) return false;
  // The pair proof is for a partner's deletion; one that names this account as its author has to
  // pass the account seal instead.
  if (!claim.by || *claim.by == accountID_) return false;
  if (!claim.kind) return false;
  const auto by = *claim.by;
  // These two kinds are not tied to a single share, so they are matched by partner and time
  // instead of by share ID.
  if (*claim.kind == "agreement" || *claim.kind == "account") return provedByPairOverTime(claim, own);
  if (*claim.kind != "record" || !claim.shareID) return false;
  for (const auto& share : own.shares) {
    // Once a share has the claimed ID, it alone decides: a mismatch in its fields ends in false
    // and does not fall through to the receiving side below.
    if (share.id != *claim.shareID) continue;
    // The sending side: this computer shared the record, and the share names who may delete it.
    if (share.recordID != recordID || claim.senderRecordID != recordID || share.provedAccountID != by) return false;
    return verifies(*claim.seal, SharingPairKey::RecordDeletion{*claim.shareID, recordID, by}, by);
  }
  // The receiving side: the record came by the claimed share. The seal covers the sender's ID for
  // the record, so that ID goes into the check below, not the local `recordID`.
  if (!own.received || own.received->shareID != *claim.shareID || !claim.senderRecordID) return false;
  auto file = partners();
  if (!file) return std::unexpected(file.error());
  if (own.sender(*file) != by) return false;
  return verifies(*claim.seal, SharingPairKey::RecordDeletion{*claim.shareID, *claim.senderRecordID, by}, by);
}

// Proves a partner's seal over an agreement or a whole account. The sharing with that partner must
// be older than the seal, so a seal does not reach records shared at or after its moment.
// `provedByPair` has already made sure that `by`, `kind` and `seal` are set, as they are read here
// unchecked.
ServiceResult<bool> DeletionProof::provedByPairOverTime(const DeletionClaim& claim, const Own& own) {
  const auto by = *claim.by;
  const bool agreement = *claim.kind == "agreement";
  if (!claim.sealedAt) return false;
  auto sealed = proofSealedMoment(*claim.sealedAt);
  if (!sealed) return false;
  // A seal may lie at most one day ahead of this computer's clock.
  // (Compared so, the far ends of the clock's reach cannot overflow a difference.)
  if (*sealed > now_() + std::chrono::seconds(86'400)) return false;
  // The last step for both sides. The seal is checked over `sealedAt` as the text the claim
  // carries, not over the parsed moment.
  auto finish = [&]() -> ServiceResult<bool> {
    if (!agreement) return verifies(*claim.seal, SharingPairKey::AccountDeletion{by, *claim.sealedAt}, by);
    if (!claim.agreementID) return false;
    auto may = agreementMayBe(*claim.agreementID, by);
    if (!may) return std::unexpected(may.error());
    if (!*may) return false;
    return verifies(*claim.seal, SharingPairKey::AgreementDeletion{*claim.agreementID, by, *claim.sealedAt}, by);
  };
  for (const auto& share : own.shares) {
    // For a seal of 05:06:07.890, a share made at 05:06:07.889 counts and one made at 05:06:07.890
    // does not.
    if (share.provedAccountID != by || proofMoment(share.createdAt) >= *sealed) continue;
    // An agreement covers standing shares alone, while an account deletion covers a share of
    // either sort.
    if (agreement && share.kind != ShareKind::standing) continue;
    return finish();
  }
  // No share fitted, so the record must have been received from this partner, under the same rule
  // of time and, for an agreement, as an ongoing sharing.
  if (!own.received || proofMoment(own.received->sharedAt) >= *sealed) return false;
  if (agreement && own.received->how != RecordingDetails::Received::How::ongoing) return false;
  auto file = partners();
  if (!file) return std::unexpected(file.error());
  if (own.sender(*file) != by) return false;
  return finish();
}

// Without a partners file, or without a pair key for this partner, nothing can be verified and the
// answer is false, not an error.
ServiceResult<bool> DeletionProof::verifies(base::ByteView seal, const SharingPairKey::Deletion& deletion,
                                            const base::UUID& partner) {
  auto file = partners();
  if (!file) return std::unexpected(file.error());
  if (!*file) return false;
  auto key = sealer_->pairKey(partner, **file);
  if (!key) return std::unexpected(key.error());
  if (!*key) return false;
  return (*key)->verifiesDeletion(seal, deletion);
}

// Rules out an agreement ID that contradicts the partners file; the seal itself is still verified
// afterwards. With A and B known for the partner, C gives false. With no file, no entry, no
// agreement or no IDs of the record kind, there is nothing to contradict and the answer is true.
ServiceResult<bool> DeletionProof::agreementMayBe(const base::UUID& agreementID, const base::UUID& partner) {
  auto file = partners();
  if (!file) return std::unexpected(file.error());
  if (!*file) return true;
  const auto* entry = (*file)->partner(partner);
  if (!entry || !entry->agreement) return true;
  std::vector<base::UUID> known;
  // IDs are gathered from the asks of both sides and from the agreements made, since the claimed
  // one may stand in either place.
  for (const auto* asks : {&entry->agreement->asks, &entry->agreement->otherAsks})
    if (*asks)
      for (const auto& ask : **asks)
        if (ask.kind == PartnersAgreement::Ask::Kind::record) known.push_back(ask.id);
  if (entry->agreement->agreements)
    for (const auto& made : *entry->agreement->agreements)
      if (made.kind == PartnersAgreement::Ask::Kind::record) known.push_back(made.askID);
  if (known.empty()) return true;
  return std::find(known.begin(), known.end(), agreementID) != known.end();
}

}  // namespace tallowmere
