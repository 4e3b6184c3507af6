/*
 * Carries the deletion of one shared recording over to the copies linked to it by claimed shares,
 * and keeps the deleting side's seals for the owners of those copies. `deleteShared` drives it: it
 * withdraws waiting shares, gathers the linked copies, turns each into tombstones, stores the
 * seals on them, and last marks the claimed shares between them. The order matters, because a seal
 * is only written on a details row that is already a tombstone. All of it works on the tables in
 * `data_` and stamps them with the one moment `now_`.
 */
#include "core/ServiceRules/SharedCopies.hpp"

#include <algorithm>
#include <utility>
#include <variant>
#include <vector>

#include "core/Service/Wire.hpp"

namespace tallowmere {

namespace {

// One account's copy of a recording: linked copies are told apart by account and record together.
struct SharedCopy {
  base::UUID account;
  base::UUID record;
  bool operator==(const SharedCopy&) const = default;
};

// Keeps the list free of duplicates and in the order of first sight, so a copy reached by two
// shares is tombstoned and sealed once.
void sharedCopiesAdd(std::vector<SharedCopy>& list, const SharedCopy& copy) {
  if (std::ranges::find(list, copy) == list.end()) list.push_back(copy);
}

// Callers dereference both claim fields right after this test, so it must go on checking that both
// are set, not the state alone.
bool sharedCopiesIsClaimedLink(const RulesShare& share) {
  return share.state == RulesShareState::claimed && share.claimedByAccountID && share.claimedRecordID;
}

}  // namespace

// Details share the "recordings|" prefix and use the record's id as their object id, so the
// details row of record R lies under "recordings|R".
std::string tableKey(SyncObjectKind kind, const base::UUID& objectID) {
  return std::string(kind == SyncObjectKind::transcript ? "transcripts|" : "recordings|") + Wire::idText(objectID);
}

// The smaller text goes first, so (a, b) and (b, a) both give "a|b".
std::string pairKey(const base::UUID& one, const base::UUID& other) {
  std::string first = Wire::idText(one), second = Wire::idText(other);
  if (second < first) std::swap(first, second);
  return first + "|" + second;
}

base::UUID shareTombstoneDeviceID() { return SyncObjectRow::serviceDeviceID(); }

void SharedCopies::removeParts(const base::UUID& shareID) {
  const std::string prefix = "shares/" + Wire::idText(shareID) + "/";
  data_.shareParts.eraseIf([&](const auto& part) { return part.first.starts_with(prefix); });
}

void SharedCopies::tombstoneRecord(const base::UUID& account, const base::UUID& record) {
  // Comes before the table is looked up, so uploads end even for an account that has no objects
  // yet.
  dropRecordingUploads(account, record);
  auto table = data_.objects.find(account);
  if (table == data_.objects.end()) return;
  const std::string stamp = Wire::momentText(now_);
  for (const auto& [key, seen] : table->second) {
    if (seen.row.recordID != record || seen.row.deletedAt) continue;  // a deleted row keeps its revision
    RulesStored& stored = table->second.at(key);
    StoredRow& row = stored.row;
    row.deletedAt = stamp;
    row.updatedAt = stamp;
    row.deviceID = shareTombstoneDeviceID();
    row.size = 0;
    row.revision = data_.nextRevision(account);
    stored.bytes.reset();
  }
}

void SharedCopies::dropRecordingUploads(const base::UUID& account, const base::UUID& record) {
  data_.pendingRecordings.eraseIf(
      [&](const auto& entry) { return entry.second.accountID == account && entry.second.upload.recordID == record; });
}

void SharedCopies::deleteShared(const base::UUID& accountID, const base::UUID& recordID,
                                const std::optional<std::string>& by, const std::optional<PairSeals>& seals) {
  const SharedCopy deleted{accountID, recordID};

  for (const auto& [id, seen] : data_.sharesByID) {
    // Only waiting shares of this very copy are withdrawn, and this happens even when no other
    // copy is linked. Claimed shares keep their state and are marked at the end.
    if (seen.state != RulesShareState::waiting || seen.senderAccountID != accountID || seen.senderRecordID != recordID)
      continue;
    RulesShare& share = data_.sharesByID.at(id);
    share.state = RulesShareState::withdrawn;
    share.withdrawnAt = now_;
    removeParts(id);
  }

  // One step each way: the copy it came from, then the copies claimed from either.
  std::vector<SharedCopy> roots{deleted};
  for (const auto& [id, share] : data_.sharesByID)
    if (sharedCopiesIsClaimedLink(share) && *share.claimedByAccountID == accountID &&
        *share.claimedRecordID == recordID)
      sharedCopiesAdd(roots, {share.senderAccountID, share.senderRecordID});
  // Say A shared to B and C, and B shared on to D. Deleting B's copy gives the roots B and A, then
  // the copies B, D, A, C. Deleting A's copy gives the one root A and the copies A, B, C, so D
  // stays.
  std::vector<SharedCopy> copies;
  for (const auto& root : roots) {
    sharedCopiesAdd(copies, root);
    for (const auto& [id, share] : data_.sharesByID)
      if (sharedCopiesIsClaimedLink(share) && share.senderAccountID == root.account &&
          share.senderRecordID == root.record)
        sharedCopiesAdd(copies, {*share.claimedByAccountID, *share.claimedRecordID});
  }
  // The deleted copy itself is not tombstoned here, only the copies linked to it.
  std::vector<SharedCopy> others;
  std::ranges::copy_if(copies, std::back_inserter(others), [&](const SharedCopy& copy) { return copy != deleted; });
  if (others.empty()) return;

  for (const auto& other : others) {
    tombstoneRecord(other.account, other.record);
    auto& table = data_.objects[other.account];
    // `tombstoneRecord` changes only rows that exist, while `sealCopy` needs a details tombstone
    // to write on. A missing one is therefore made here, before the seal is stored.
    if (!table.contains(tableKey(SyncObjectKind::details, other.record))) {
      const std::string stamp = Wire::momentText(now_);
      SyncObjectRow row;
      row.kind = SyncObjectKind::details;
      row.objectID = other.record;
      row.recordID = other.record;
      row.createdAt = row.updatedAt = stamp;
      row.deletedAt = stamp;
      row.deviceID = shareTombstoneDeviceID();
      row.revision = data_.nextRevision(other.account);
      table[tableKey(SyncObjectKind::details, other.record)] = RulesStored{std::move(row), std::nullopt};
    }
    // An account gets no seal from itself, as when the deleting side also holds one of the linked
    // copies.
    if (seals && seals->by != other.account) storeSeal(accountID, recordID, other.account, other.record, *seals);
  }

  std::string label;
  if (by) {
    label = *by;
  } else {
    // A copy that was both received and shared on counts as the sender's: one claimed share going
    // out from it is enough.
    const bool sender = std::ranges::any_of(data_.sharesByID, [&](const auto& entry) {
      const RulesShare& share = entry.second;
      return share.state == RulesShareState::claimed && share.senderAccountID == accountID &&
             share.senderRecordID == recordID;
    });
    label = sender ? "sender" : "recipient";
  }
  auto doomed = [&](const SharedCopy& copy) {
    return copy == deleted || std::ranges::find(others, copy) != others.end();
  };
  for (const auto& [id, seen] : data_.sharesByID) {
    // A share already marked keeps its first moment and label.
    if (!sharedCopiesIsClaimedLink(seen) || seen.otherDeletedAt) continue;
    // Both ends must be going. With A shared to B and B shared on to D, deleting A's copy marks
    // the share from A to B and leaves the one from B to D.
    if (!doomed({seen.senderAccountID, seen.senderRecordID}) ||
        !doomed({*seen.claimedByAccountID, *seen.claimedRecordID}))
      continue;
    RulesShare& share = data_.sharesByID.at(id);
    share.otherDeletedAt = now_;
    share.otherDeletedBy = label;
  }
}

// The seal fields of one keeping, written on the other side's details tombstone.
struct SharedCopiesSealFields {
  // `storeSeal` fills these fields by position, so their order here must match its initializers.
  base::Bytes seal;
  std::optional<std::string> sealedAt;
  std::string kind;
  // Set for record seals only, as is `senderRecordID`; `agreementID` is set for agreement seals
  // only.
  std::optional<base::UUID> shareID;
  std::optional<base::UUID> agreementID;
  std::optional<base::UUID> senderRecordID;
};

void SharedCopies::sealCopy(const base::UUID& onAccount, const base::UUID& onRecord, const base::UUID& by,
                            const SharedCopiesSealFields& fields) {
  auto table = data_.objects.find(onAccount);
  if (table == data_.objects.end()) return;
  auto stored = table->second.find(tableKey(SyncObjectKind::details, onRecord));
  if (stored == table->second.end()) return;
  StoredRow& row = stored->second.row;
  // Only a tombstone without any seal yet takes one; the row keeps its revision.
  if (!row.deletedAt || row.sealed().deletionSeal) return;
  // The facts are changed as a set and put back whole, so those not assigned here keep their
  // values.
  StoredRow::Sealed facts = row.sealed();
  facts.deletionSeal = fields.seal;
  facts.deletionSealedAt = fields.sealedAt;
  facts.deletionKind = fields.kind;
  facts.deletionShareID = fields.shareID;
  facts.deletionAgreementID = fields.agreementID;
  facts.deletionBy = by;
  facts.deletionSenderRecordID = fields.senderRecordID;
  row.setSealed(facts);
  stored->second.bytes.reset();
}

void SharedCopies::storeSeal(const base::UUID& fromAccount, const base::UUID& fromRecord, const base::UUID& onAccount,
                             const base::UUID& onRecord, const PairSeals& seals) {
  if (const auto* record = std::get_if<PairSeals::Record>(&seals.kind)) {
    const SharedCopy from{fromAccount, fromRecord}, on{onAccount, onRecord};
    for (const auto& [id, share] : data_.sharesByID) {
      if (!sharedCopiesIsClaimedLink(share)) continue;
      const SharedCopy sender{share.senderAccountID, share.senderRecordID};
      const SharedCopy claimer{*share.claimedByAccountID, *share.claimedRecordID};
      // The link counts in either direction, since the deleting side may be the sender or the
      // claimer.
      if (!(sender == from && claimer == on) && !(sender == on && claimer == from)) continue;
      auto seal = record->byShare.find(id);
      if (seal == record->byShare.end()) continue;
      // When several shares link the same two copies, the tombstone keeps the first seal it got,
      // while each share below records its own.
      sealCopy(onAccount, onRecord, seals.by,
               {seal->second, std::nullopt, "record", id, std::nullopt, share.senderRecordID});
      data_.sharesByID.at(id).deletion = RulesOtherDeletion{seal->second, "record", std::nullopt, seals.by};
    }
    return;
  }
  // An agreement seal goes on the tombstone alone; no share is changed.
  if (const auto* agreement = std::get_if<PairSeals::Agreement>(&seals.kind)) {
    sealCopy(onAccount, onRecord, seals.by,
             {agreement->seal.seal, agreement->seal.sealedAt, "agreement", std::nullopt, agreement->agreementID,
              std::nullopt});
    return;
  }
  // `std::get` throws for any other alternative, so a new kind of seal needs its own branch above.
  const auto& account = std::get<PairSeals::Account>(seals.kind);
  auto seal = account.byPartner.find(onAccount);
  if (seal == account.byPartner.end()) return;
  sealCopy(onAccount, onRecord, seals.by,
           {seal->second, account.sealedAt, "account", std::nullopt, std::nullopt, std::nullopt});
  // An account seal covers every claimed share between the two accounts, in both directions and
  // whatever the record, so the records are not compared here.
  for (const auto& [id, share] : data_.sharesByID) {
    if (share.state != RulesShareState::claimed || !share.claimedByAccountID) continue;
    const bool between = (share.senderAccountID == seals.by && *share.claimedByAccountID == onAccount) ||
                         (share.senderAccountID == onAccount && *share.claimedByAccountID == seals.by);
    if (between)
      data_.sharesByID.at(id).deletion = RulesOtherDeletion{seal->second, "account", account.sealedAt, seals.by};
  }
}

}  // namespace tallowmere
