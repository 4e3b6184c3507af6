/*
 * Reads and scripts the object store directly, past the upload rules. Planted rows replace the
 * whole entry under their key in the account's table, while forged rows go to a list of their own;
 * both take a new revision from the account's one counter. The public methods take the gate's lock
 * themselves, and it is not recursive, so code that already holds it must go through
 * `scriptRowHeld`.
 */
#include "core/ServiceRules/RulesObjects.hpp"

#include <algorithm>
#include <chrono>
#include <mutex>

#include "base/EnumText.hpp"
#include "core/Account/RecordingCipher.hpp"
#include "core/Service/ObjectsWire.hpp"
#include "core/Service/Wire.hpp"
#include "core/ServiceRules/AccountRules.hpp"
#include "core/ServiceRules/ObjectRules.hpp"
#include "core/ServiceRules/ServiceRules.hpp"
#include "core/ServiceRules/SharedCopies.hpp"

namespace tallowmere {

// `recordID` counts only when the row is new; a stored row keeps its own unless the edit changes
// it.
std::int64_t RulesObjects::scriptRowHeld(const base::UUID& account, SyncObjectKind kind, const base::UUID& objectID,
                                         const base::UUID& recordID, const RowEdit& edit) {
  // The key is fixed before the edit, so an edit that changes the row's kind or object id still
  // stores it under the old key.
  const std::string key = tableKey(kind, objectID);
  auto& table = host_.dataTables().objects[account];
  SyncObjectRow row;
  std::optional<SharedBytes> bytes;
  if (auto stored = table.find(key); stored != table.end()) {
    row = stored->second.row;
    bytes = stored->second.bytes;
  } else {
    row.kind = kind;
    row.objectID = objectID;
    row.recordID = recordID;
    row.createdAt = Wire::momentText(gate_.now());
    row.updatedAt = Wire::momentText(gate_.now());
    row.deviceID = SyncObjectRow::serviceDeviceID();
  }
  if (edit) edit(row);
  // Set after the edit, so a revision written by the edit is overwritten.
  row.revision = host_.dataTables().nextRevision(account);
  // Checked after the edit too: a row that ends up deleted loses its bytes, and clearing
  // `deletedAt` in a later edit does not bring them back.
  if (row.deletedAt) bytes.reset();
  table.insert_or_assign(key, RulesStored{row, std::move(bytes)});
  return row.revision;
}

std::vector<SyncObjectRow> RulesObjects::objectRows(const std::string& email) const {
  std::lock_guard held(gate_.lock());
  std::vector<SyncObjectRow> rows;
  auto account = gate_.accountIDAt(email);
  if (!account) return rows;
  if (auto table = host_.dataTables().objects.find(*account); table != host_.dataTables().objects.end())
    for (const auto& [key, stored] : table->second) rows.push_back(stored.row);
  // The table is walked in its own order, not by revision, hence the sort.
  std::ranges::stable_sort(rows, {}, &SyncObjectRow::revision);
  return rows;
}

std::optional<RulesObjects::ObjectSnapshot> RulesObjects::snapshot(const std::string& email, SyncObjectKind kind,
                                                                   const base::UUID& objectID) const {
  std::lock_guard held(gate_.lock());
  auto account = gate_.accountIDAt(email);
  if (!account) return std::nullopt;
  auto table = host_.dataTables().objects.find(*account);
  if (table == host_.dataTables().objects.end()) return std::nullopt;
  auto stored = table->second.find(tableKey(kind, objectID));
  if (stored == table->second.end()) return std::nullopt;
  const auto& bytes = stored->second.bytes;
  // A stored row without bytes gives a snapshot with none, which differs from the empty answer for
  // a missing row.
  return ObjectSnapshot{stored->second.row, bytes ? std::optional(bytes->copy()) : std::nullopt};
}

void RulesObjects::expireDownloads() {
  std::lock_guard held(gate_.lock());
  host_.dataTables().signedAddresses.expireDownloads();
}

void RulesObjects::expireDownloadsInNextChanges(std::int64_t count) {
  std::lock_guard held(gate_.lock());
  // Replaces the count rather than adding to it: 3 and then 1 leaves 1.
  host_.dataTables().expireAfterChanges = count;
}

std::int64_t RulesObjects::scriptRow(const std::string& email, SyncObjectKind kind, const base::UUID& objectID,
                                     const base::UUID& recordID, const RowEdit& edit) {
  std::lock_guard held(gate_.lock());
  auto account = gate_.accountIDAt(email);
  return account ? scriptRowHeld(*account, kind, objectID, recordID, edit) : 0;
}

std::int64_t RulesObjects::scriptTombstone(const std::string& email, SyncObjectKind kind, const base::UUID& objectID,
                                           const base::UUID& recordID, const base::UUID& deviceID,
                                           const RowEdit& edit) {
  // Read in a scope of its own because `scriptRow` takes the lock again; holding it across that
  // call would lock the mutex twice on one thread.
  std::string stamp;
  {
    std::lock_guard held(gate_.lock());
    stamp = Wire::momentText(gate_.now());
  }
  return scriptRow(email, kind, objectID, recordID, [&](SyncObjectRow& row) {
    row.deletedAt = stamp;
    row.updatedAt = stamp;
    row.deviceID = deviceID;
    row.size = 0;
    row.deletionSeal.reset();
    row.deletionSealedAt.reset();
    row.deletionKind.reset();
    row.deletionShareID.reset();
    row.deletionAgreementID.reset();
    row.deletionBy.reset();
    row.deletionSenderRecordID.reset();
    // The caller's edit runs last, so it can put back a seal or other deletion field. If it clears
    // `deletedAt`, the row is stored live and keeps its bytes.
    if (edit) edit(row);
  });
}

std::int64_t RulesObjects::scriptServe(const std::string& email, const ObjectSnapshot& object) {
  std::lock_guard held(gate_.lock());
  auto account = gate_.accountIDAt(email);
  if (!account) return 0;
  SyncObjectRow row = object.row;
  // The snapshot's own revision is ignored: one taken at 4 and served when the account's next is 9
  // is stored at 9.
  row.revision = host_.dataTables().nextRevision(*account);
  std::optional<SharedBytes> bytes;
  if (object.bytes) bytes = SharedBytes(*object.bytes);
  host_.dataTables().objects[*account].insert_or_assign(tableKeyOf(row), RulesStored{row, std::move(bytes)});
  return row.revision;
}

// Answers 0 for an unknown address or an object not stored; the edit is then not run and no
// revision is used up.
std::int64_t RulesObjects::scriptChangesRow(const std::string& email, SyncObjectKind kind, const base::UUID& objectID,
                                            const RowEdit& edit) {
  std::lock_guard held(gate_.lock());
  auto account = gate_.accountIDAt(email);
  if (!account) return 0;
  auto table = host_.dataTables().objects.find(*account);
  if (table == host_.dataTables().objects.end()) return 0;
  auto stored = table->second.find(tableKey(kind, objectID));
  if (stored == table->second.end()) return 0;
  SyncObjectRow row = stored->second.row;
  if (edit) edit(row);
  row.revision = host_.dataTables().nextRevision(*account);
  // Cleared after the edit, so a forged row never carries an address the edit put in.
  row.downloadURL.reset();
  // Appended, so forging the same object twice leaves two rows, each with its own revision.
  host_.dataTables().forgedChanges[*account].push_back(row);
  return row.revision;
}

// Counts across all accounts and sweeps nothing first, so an upload past its time still counts
// until it is dropped.
std::int64_t RulesObjects::recordingUploadsInProgress() const {
  std::lock_guard held(gate_.lock());
  return std::ssize(host_.dataTables().pendingRecordings);
}

bool RulesObjects::isPartToken(std::string_view token) const {
  // Hashed before the lock: every storage write asks.
  const std::string digest = tokenDigest(token);
  std::lock_guard held(gate_.lock());
  return host_.dataTables().partAddressesSigned.contains(digest);
}

}  // namespace tallowmere
