// Deletions that reached this computer and wait for the person's answer.
#include "core/Store/Rows/RowsWhere.hpp"
#include "core/Store/Rows/StoredValues.hpp"
#include "core/Store/Sync/StoreSync.hpp"

namespace tallowmere {

// Returns true only when this call made a new hold or revived a removed one, and the write went
// through. A tombstone for a record already held gives false, whether or not it raised the
// revision, so a caller can tell a new question from a repeated one.
bool StoreSync::holdDeletion(const base::UUID& recordID, std::int64_t revision, HeldDeletion::Reason reason,
                             const std::optional<base::UUID>& otherAccountID, const marlowgate::Timestamp& moment) {
  bool madeHold = false;
  auto outcome = store_.write([&](SQLiteConnection& db) -> SQLResult<bool> {
    madeHold = false;
    // Only live holds count here; a removed one still has its row, which the insert further down
    // takes over.
    auto live =
        db.rows("SELECT revision FROM heldDeletions WHERE id = ? AND deletedAt IS NULL", {stored::id(recordID)});
    if (!live) return std::unexpected(live.error());
    // With revision 5 held, a tombstone at 5 or 3 changes nothing and one at 7 raises it to 7. An
    // unreadable stored revision counts as 0.
    if (!live->empty()) {
      // A later tombstone only raises the revision; reason, account and answer stay.
      if (revision <= stored::readWhole(live->front()[0]).value_or(0)) return false;
      auto done = db.run("UPDATE heldDeletions SET revision = ?, updatedAt = ?, deviceID = ? WHERE id = ?",
                         {revision, moment.text(), store_.deviceID().text(), recordID.text()});
      if (!done) return std::unexpected(done.error());
      return false;
    }
    // The conflict arises when a removed hold for the same record is still in the table. It then
    // starts afresh: new createdAt, reason and account, no deletedAt, and no answer, so an earlier
    // "kept" does not settle the new deletion.
    auto done = db.run(
        "INSERT INTO heldDeletions (id, createdAt, updatedAt, deletedAt, deviceID, revision, reason, otherAccountID, "
        "answer, answeredAt)\nVALUES (?, ?, ?, NULL, ?, ?, ?, ?, NULL, NULL)\n"
        "ON CONFLICT(id) DO UPDATE SET createdAt = excluded.createdAt, updatedAt = excluded.updatedAt, deletedAt = "
        "NULL, deviceID = excluded.deviceID,\n  revision = excluded.revision, reason = excluded.reason, "
        "otherAccountID = excluded.otherAccountID, answer = NULL, answeredAt = NULL",
        {recordID.text(), moment.text(), moment.text(), store_.deviceID().text(), revision, stored::choice(reason),
         stored::id(otherAccountID)});
    if (!done) return std::unexpected(done.error());
    madeHold = true;
    return true;
  });
  // Both halves are needed: the flag is set inside the work, before the outcome of the whole write
  // is known.
  return outcome == Outcome::done && madeHold;
}

// The first answer stands: a hold answered at 1000 and kept again at 2000 still has answeredAt
// 1000, because the condition skips answered rows. Matching no row is not an error. The text must
// equal the one EnumTexts gives for Answer::kept, or the answer would not read back.
RecordStore::Outcome StoreSync::keepHeldDeletion(const base::UUID& recordID, const marlowgate::Timestamp& moment) {
  return store_.write([&](SQLiteConnection& db) -> SQLResult<bool> {
    auto done = db.run(
        "UPDATE heldDeletions SET answer = ?, answeredAt = ?, updatedAt = ?, deviceID = ? WHERE id = ? AND deletedAt "
        "IS NULL AND answer IS NULL",
        {"kept", moment.text(), moment.text(), store_.deviceID().text(), recordID.text()});
    if (!done) return std::unexpected(done.error());
    return true;
  });
}

// Marks the row instead of deleting it, so its answer and reason stay until holdDeletion
// overwrites them. A second removal matches nothing and keeps the first deletedAt.
RecordStore::Outcome StoreSync::removeHeldDeletion(const base::UUID& recordID, const marlowgate::Timestamp& moment) {
  return store_.write([&](SQLiteConnection& db) -> SQLResult<bool> {
    auto done =
        db.run("UPDATE heldDeletions SET deletedAt = ?, updatedAt = ?, deviceID = ? WHERE id = ? AND deletedAt IS NULL",
               {moment.text(), moment.text(), store_.deviceID().text(), recordID.text()});
    if (!done) return std::unexpected(done.error());
    return true;
  });
}

namespace {

// Reads by position, in the column order of the SELECT in readHolds; change both together.
std::optional<HeldDeletion> holdOfRow(const SQLRow& row) {
  auto id = stored::readID(row[0]);
  auto reason = stored::readChoice<HeldDeletion::Reason>(row[2]);
  auto createdAt = stored::readMoment(row[6]);
  // Id, reason and createdAt are required. A missing account, answer or answer time is an ordinary
  // state and stays empty.
  if (!id || !reason || !createdAt) return std::nullopt;
  return HeldDeletion{*id,
                      stored::readWhole(row[1]).value_or(0),
                      *reason,
                      stored::readID(row[3]),
                      stored::readChoice<HeldDeletion::Answer>(row[4]),
                      stored::readMoment(row[5]),
                      *createdAt};
}

}  // namespace

// Takes the connection, so it must already be running on the store's queue. The values fill the
// question marks of the condition in order. The result is sorted by createdAt here, not in SQL.
SQLResult<std::vector<HeldDeletion>> StoreSync::readHolds(SQLiteConnection& db, SQLCondition where,
                                                          const std::vector<SQLValue>& values) {
  auto holds = stored::readRowsWhere(
      db, "SELECT id, revision, reason, otherAccountID, answer, answeredAt, createdAt FROM heldDeletions", where,
      values, holdOfRow);
  if (!holds) return holds;
  stored::sortByMoment(*holds, [](const HeldDeletion& hold) { return hold.createdAt; });
  return holds;
}

// Turns a failed read into an empty list; use readHeldDeletions where "none held" and "could not
// read" must be told apart.
std::vector<HeldDeletion> StoreSync::heldDeletions() {
  return readHeldDeletions().value_or(std::vector<HeldDeletion>{});
}

SQLResult<std::vector<HeldDeletion>> StoreSync::readHeldDeletions() {
  return host_.onQueue([&](SQLiteConnection& db) { return readHolds(db, "deletedAt IS NULL", {}); });
}

// The id is the table's conflict key, so at most one row can match. Nothing is returned for a
// removed hold, and also when the read fails.
std::optional<HeldDeletion> StoreSync::heldDeletion(const base::UUID& recordID) {
  return host_.onQueue([&](SQLiteConnection& db) -> std::optional<HeldDeletion> {
    auto holds =
        readHolds(db, "id = ? AND deletedAt IS NULL", {stored::id(recordID)}).value_or(std::vector<HeldDeletion>{});
    if (holds.empty()) return std::nullopt;
    return holds.front();
  });
}

// Three live holds of which one was kept give waiting 2 and kept 1. Removed holds are in neither
// count, and a failed read counts nothing.
StoreSync::HeldDeletionCounts StoreSync::heldDeletionCounts() {
  HeldDeletionCounts counts;
  for (const auto& hold : heldDeletions()) {
    if (!hold.answer)
      ++counts.waiting;
    else if (*hold.answer == HeldDeletion::Answer::kept)
      ++counts.kept;
  }
  return counts;
}

}  // namespace tallowmere
