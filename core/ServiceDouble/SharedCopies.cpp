/*
 * Carries the deletion of one shared record over to its linked copies in other accounts. It
 * withdraws the record's waiting shares, follows claimed shares one step back and one step
 * forward, and turns the rows of each copy found into tombstones under that account's own revision
 * numbers. Seals are stored after that, because they are written on details rows that are already
 * deleted, and the shares between the affected copies are marked last. The deleted record's own
 * rows are left to the caller. Everything works directly on data_ and takes no lock.
 */
#include "core/ServiceDouble/SharedCopies.hpp"

#include <algorithm>
#include <utility>
#include <variant>
#include <vector>

#include "core/Service/Wire.hpp"

namespace tallowmere {

namespace {

// Account and record count together: the same record ID under two accounts is two copies.
struct SharedCopy {
  base::UUID account;
  base::UUID record;
  bool operator==(const SharedCopy&) const = default;
};

// The same copy can be reached through several shares; listing it once keeps it from being handled
// twice.
void sharedCopiesAdd(std::vector<SharedCopy>& list, const SharedCopy& copy) {
  if (std::ranges::find(list, copy) == list.end()) list.push_back(copy);
}

// The state alone is not enough, because a claimed share can lack its claimer. Callers dereference
// both IDs straight after this check.
bool sharedCopiesIsClaimedLink(const DoubleShare& share) {
  return share.state == DoubleShareState::claimed && share.claimedByAccountID && share.claimedRecordID;
}

}  // namespace

// Every kind but a transcript gets the recordings prefix, so the object ID alone tells those rows
// apart.
std::string tableKey(SyncObjectKind kind, const base::UUID& objectID) {
  return std::string(kind == SyncObjectKind::transcript ? "transcripts|" : "recordings|") + Wire::idText(objectID);
}

base::UUID shareTombstoneDeviceID() { return SyncObjectRow::serviceDeviceID(); }

// The closing slash ties the match to the whole share ID.
void SharedCopies::removeParts(const base::UUID& shareID) {
  const std::string prefix = "shares/" + Wire::idText(shareID) + "/";
  std::erase_if(data_.shareParts, [&](const auto& part) { return part.first.starts_with(prefix); });
}

// The label in by is used as given; without it the label is worked out from the shares. Without
// seals the tombstones are made all the same.
void SharedCopies::deleteShared(const base::UUID& accountID, const base::UUID& recordID,
                                const std::optional<std::string>& by, const std::optional<PairSeals>& seals) {
  const SharedCopy deleted{accountID, recordID};

  for (auto& [id, share] : data_.sharesByID) {
    if (share.state != DoubleShareState::waiting || share.senderAccountID != accountID ||
        share.senderRecordID != recordID)
      continue;
    share.state = DoubleShareState::withdrawn;
    share.withdrawnAt = now_;
    removeParts(id);
  }

  // One step each way: the copy it came from, then the copies claimed from either.
  std::vector<SharedCopy> roots{deleted};
  // Say Bob sent a record to Ada and to Cai, and Ada deletes her copy. The roots are Ada's copy
  // and Bob's record; the copies claimed from Bob's record add Cai's, so Bob and Cai are the
  // others. Anything claimed from Cai's copy in turn is not followed.
  for (const auto& [id, share] : data_.sharesByID)
    if (sharedCopiesIsClaimedLink(share) && *share.claimedByAccountID == accountID && *share.claimedRecordID == recordID)
      sharedCopiesAdd(roots, {share.senderAccountID, share.senderRecordID});
  std::vector<SharedCopy> copies;
  for (const auto& root : roots) {
    sharedCopiesAdd(copies, root);
    for (const auto& [id, share] : data_.sharesByID)
      if (sharedCopiesIsClaimedLink(share) && share.senderAccountID == root.account &&
          share.senderRecordID == root.record)
        sharedCopiesAdd(copies, {*share.claimedByAccountID, *share.claimedRecordID});
  }
  std::vector<SharedCopy> others;
  std::ranges::copy_if(copies, std::back_inserter(others), [&](const SharedCopy& copy) { return copy != deleted; });
  if (others.empty()) return;

  const std::string stamp = Wire::momentText(now_);
  for (const auto& other : others) {
    // Counted locally and written back once per copy: from a last revision of 1, two live rows get
    // 2 and 3, and 3 is stored.
    std::int64_t revision = data_.lastRevision.contains(other.account) ? data_.lastRevision[other.account] : 0;
    auto& table = data_.objects[other.account];
    bool sawDetails = false;
    for (auto& [key, stored] : table) {
      if (stored.row.recordID != other.record) continue;
      // Noted before the check for deleted rows. Otherwise an already deleted details row would be
      // replaced by a new tombstone and use up a revision.
      if (stored.row.kind == SyncObjectKind::details) sawDetails = true;
      if (stored.row.deletedAt) continue;  // already deleted: keeps its row and uses no revision
      stored.row.deletedAt = stamp;
      stored.row.updatedAt = stamp;
      stored.row.deviceID = shareTombstoneDeviceID();
      stored.row.size = 0;
      stored.row.revision = ++revision;
      stored.bytes.reset();
    }
    // A copy without a details row gets one that is born deleted, so the account has a change to
    // see and storeSeal has a row to write on.
    if (!sawDetails) {
      SyncObjectRow row;
      row.kind = SyncObjectKind::details;
      row.objectID = other.record;
      row.recordID = other.record;
      row.createdAt = row.updatedAt = stamp;
      row.deletedAt = stamp;
      row.deviceID = shareTombstoneDeviceID();
      row.revision = ++revision;
      table[tableKey(SyncObjectKind::details, other.record)] = DoubleStored{std::move(row), std::nullopt};
    }
    data_.lastRevision[other.account] = revision;
    if (seals && seals->by != other.account) storeSeal(accountID, recordID, other.account, other.record, *seals);
  }

  std::string label;
  if (by) {
    label = *by;
  } else {
    const bool sender = std::ranges::any_of(data_.sharesByID, [&](const auto& entry) {
      const DoubleShare& share = entry.second;
      return share.state == DoubleShareState::claimed && share.senderAccountID == accountID &&
             share.senderRecordID == recordID;
    });
    // A record that was both claimed from someone and sent on counts as the sender's.
    label = sender ? "sender" : "recipient";
  }
  auto doomed = [&](const SharedCopy& copy) { return copy == deleted || std::ranges::find(others, copy) != others.end(); };
  for (auto& [id, share] : data_.sharesByID) {
    // The first mark on a share stays. Both ends must be among the affected copies, so a share
    // between two other accounts is marked too, as Bob's to Cai is in the example above.
    if (!sharedCopiesIsClaimedLink(share) || share.otherDeletedAt) continue;
    if (!doomed({share.senderAccountID, share.senderRecordID}) ||
        !doomed({*share.claimedByAccountID, *share.claimedRecordID}))
      continue;
    share.otherDeletedAt = now_;
    share.otherDeletedBy = label;
  }
}

// Works for account deletions alone: other kinds of seal return at once, and so does a partner for
// whom no seal was given.
void SharedCopies::storeSeal(const base::UUID&, const base::UUID&, const base::UUID& onAccount,
                             const base::UUID& onRecord, const PairSeals& seals) {
  const auto* account = std::get_if<PairSeals::Account>(&seals.kind);
  if (!account) return;
  auto seal = account->byPartner.find(onAccount);
  if (seal == account->byPartner.end()) return;

  if (auto table = data_.objects.find(onAccount); table != data_.objects.end()) {
    for (auto& [key, stored] : table->second) {
      SyncObjectRow& row = stored.row;
      // A live row or one that already has a seal is passed over, so the first seal stays.
      if (row.kind != SyncObjectKind::details || row.recordID != onRecord || !row.deletedAt || row.deletionSeal)
        continue;
      row.deletionSeal = seal->second;
      row.deletionSealedAt = account->sealedAt;
      row.deletionKind = "account";
      row.deletionBy = seals.by;
      // These belong to other kinds of deletion and would contradict the kind set above.
      row.deletionShareID.reset();
      row.deletionAgreementID.reset();
      row.deletionSenderRecordID.reset();
      stored.bytes.reset();
    }
  }
  // Goes by the pair of accounts and not by the record: each claimed share between the two, in
  // either direction, gets this seal.
  for (auto& [id, share] : data_.sharesByID) {
    if (share.state != DoubleShareState::claimed || !share.claimedByAccountID) continue;
    const bool between = (share.senderAccountID == seals.by && *share.claimedByAccountID == onAccount) ||
                         (share.senderAccountID == onAccount && *share.claimedByAccountID == seals.by);
    if (between) share.deletion = DoubleOtherDeletion{seal->second, "account", account->sealedAt, seals.by};
  }
}

}  // namespace tallowmere
