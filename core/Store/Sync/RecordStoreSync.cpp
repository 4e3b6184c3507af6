// The sync binding in the store row and the sync-object rows of the record sync.
#include "base/Expected.hpp"
#include "core/Store/Rows/RecordRows.hpp"
#include "core/Store/Rows/RowsWhere.hpp"
#include "core/Store/Rows/StoredValues.hpp"
#include "core/Store/Sync/StoreSync.hpp"
#include "core/Store/Sync/SyncBatch.hpp"

namespace tallowmere {

namespace {

// Inserts the row of one sync object, or overwrites it when its key is already there, so of two
// states for one object the later write stands. On a conflict createdAt keeps its first value, and
// kind needs no update because the key begins with the kind's word.
SQLResult<void> putSyncState(SQLiteConnection& db, const SyncObjectState& state, const marlowgate::Timestamp& writeTime,
                             const base::UUID& deviceID) {
  // The values follow the column list by position, with writeTime standing for both createdAt and
  // updatedAt. A tombstone gets writeTime as deletedAt, so storing it again moves that moment, and
  // a state that is no tombstone clears it back to NULL.
  auto done = db.run(
      "INSERT INTO syncObjects (id, createdAt, updatedAt, deletedAt, deviceID, kind, recordID, sentUpdatedAt, "
      "revision, pendingSince, lastCode)\nVALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)\n"
      "ON CONFLICT(id) DO UPDATE SET updatedAt = excluded.updatedAt, deletedAt = excluded.deletedAt, deviceID = "
      "excluded.deviceID,\n  recordID = excluded.recordID, sentUpdatedAt = excluded.sentUpdatedAt, revision = "
      "excluded.revision,\n  pendingSince = excluded.pendingSince, lastCode = excluded.lastCode",
      {state.key(), writeTime.text(), writeTime.text(), state.isTombstone ? SQLValue(writeTime.text()) : SQLValue(),
       deviceID.text(), stored::choice(state.kind), state.recordID.text(), stored::text(state.sentUpdatedAt),
       state.revision, stored::moment(state.pendingSince), stored::text(state.lastCode)});
  if (!done) return std::unexpected(done.error());
  return {};
}

// Never backwards, even if another write raised it meanwhile.
SQLResult<void> raiseSyncRevision(SQLiteConnection& db, std::int64_t revision) {
  // A cursor that was never set counts as 0. With 9 stored, a revision of 5 matches no row and
  // still succeeds; with NULL stored, 5 is written.
  auto done = db.run("UPDATE store SET syncRevision = ? WHERE COALESCE(syncRevision, 0) < ?", {revision, revision});
  if (!done) return std::unexpected(done.error());
  return {};
}

// Gives -1 when the statement fails, answers no value or answers something that is not a whole
// number.
std::int64_t syncStoreWhole(SQLiteConnection& db, std::string_view sql) {
  auto value = db.scalar(sql);
  return value && *value ? stored::readWhole(**value).value_or(-1) : -1;
}

}  // namespace

// syncObject builds the same text itself and syncObjectOfRow takes the object id back out of it,
// so the form must change in all of them together, and rows already stored carry it too.
std::string SyncObjectState::key() const { return std::string(base::toText(kind)) + "/" + objectID.text(); }

StoreSync::SyncCursor StoreSync::syncCursor() {
  return host_.onQueue([&](SQLiteConnection& db) {
    SyncCursor cursor;
    auto rows = db.rows("SELECT syncAccountID, syncRevision, syncLastSuccessAt FROM store");
    // A failed read and a missing store row both answer the default cursor: no account, revision
    // 0, no last success.
    if (!rows || rows->empty()) return cursor;
    const auto& r = rows->front();
    cursor.accountID = stored::readID(r[0]);
    cursor.revision = stored::readWhole(r[1]).value_or(0);
    cursor.lastSuccessAt = stored::readMoment(r[2]);
    return cursor;
  });
}

// Binds the store to an account. When it is already bound to that one nothing changes; otherwise
// everything learned under the earlier binding is dropped, so that the first pass for the new
// account starts from nothing.
RecordStore::Outcome StoreSync::beginSync(const base::UUID& accountID) {
  const std::string account = accountID.text();
  auto bound = [&](SQLiteConnection& db) -> SQLResult<bool> {
    auto value = db.scalar("SELECT syncAccountID FROM store");
    if (!value) return std::unexpected(value.error());
    // A NULL column has no text and so counts as not bound. The account ids are compared as text.
    return *value && (*value)->text() && *(*value)->text() == account;
  };
  // The common path reads only; the decision is taken again inside the write.
  if (host_.onQueue([&](SQLiteConnection& db) { return bound(db).value_or(false); })) return Outcome::done;
  return store_.write([&](SQLiteConnection& db) -> SQLResult<bool> {
    auto already = bound(db);
    if (!already) return std::unexpected(already.error());
    if (*already) return false;
    // These rows hold revisions and sent times that belong to the earlier account; kept, they
    // would make objects look already sent to the new one. Tombstones go with them.
    if (auto done = db.run("DELETE FROM syncObjects"); !done) return std::unexpected(done.error());
    // Keeps the rows of files recorded or imported here. NULL needs its own test because comparing
    // it with 'downloaded' is never true in SQL.
    if (auto done = db.run("DELETE FROM recordingFiles WHERE source IS NULL OR source = 'downloaded'"); !done)
      return std::unexpected(done.error());
    // This has no WHERE and relies on the delete before it having left only recorded and imported
    // files. A row that was sent, with partsDone 3 and revision 7, becomes waiting with 0 and 0,
    // while its name, source and sizes stay. A deletion mark is cleared as well.
    if (auto done = db.run("UPDATE recordingFiles SET state = 'waiting', revision = 0, uploadID = NULL, partsDone = 0, "
                           "sentAt = NULL, deletedAt = NULL, lastCode = NULL, accountID = ?",
                           {account});
        !done)
      return std::unexpected(done.error());
    // The cursor is set directly because raiseSyncRevision could not bring it down to 0.
    if (auto done = db.run("UPDATE store SET syncAccountID = ?, syncRevision = 0, syncLastSuccessAt = NULL", {account});
        !done)
      return std::unexpected(done.error());
    // Reached only after every statement has succeeded; it moves recordingFilesVersion, so readers
    // holding older rows can tell that they changed.
    recordingFileWrites_.change([](std::int64_t& count) { ++count; });
    return false;
  });
}

// Reads first, so that a revision not above the stored one costs no write: with 7 stored, 5 and 7
// return at once and 8 goes on. raiseSyncRevision compares again in the write, since the stored
// value may have risen after this read.
RecordStore::Outcome StoreSync::setSyncRevision(std::int64_t revision) {
  auto stored = host_.onQueue([&](SQLiteConnection& db) -> std::int64_t {
    auto value = db.scalar("SELECT syncRevision FROM store");
    return value && *value ? stored::readWhole(**value).value_or(0) : 0;
  });
  if (revision <= stored) return Outcome::done;
  return store_.write([&](SQLiteConnection& db) -> SQLResult<bool> {
    RETURN_IF_FAILED(raiseSyncRevision(db, revision));
    return false;
  });
}

// Writes without comparing, so unlike setSyncRevision it can lower the cursor. The account binding
// and the object states stay as they are.
RecordStore::Outcome StoreSync::resetSyncRevision() {
  return store_.write([](SQLiteConnection& db) -> SQLResult<bool> {
    if (auto done = db.run("UPDATE store SET syncRevision = 0"); !done) return std::unexpected(done.error());
    return false;
  });
}

RecordStore::Outcome StoreSync::setSyncSucceeded(const marlowgate::Timestamp& time) {
  return store_.write([&](SQLiteConnection& db) -> SQLResult<bool> {
    if (auto done = db.run("UPDATE store SET syncLastSuccessAt = ?", {time.text()}); !done)
      return std::unexpected(done.error());
    return false;
  });
}

namespace {

// Reads the columns by position, in the order that readSyncObjects selects them. Any text in
// deletedAt makes the state a tombstone; the moment itself is not carried over.
std::optional<SyncObjectState> syncObjectOfRow(const SQLRow& r) {
  auto kind = stored::readChoice<SyncObjectKind>(r[0]);
  auto key = stored::readText(r[1]);
  auto recordID = stored::readID(r[2]);
  // Without a readable kind, key or record id the row gives no state, whereas an unreadable
  // revision further down merely becomes 0.
  if (!kind || !key || !recordID) return std::nullopt;
  // The object id is the key's last non-empty "/"-separated piece.
  std::string_view rest = *key;
  while (rest.ends_with('/')) rest.remove_suffix(1);
  // A key without a slash is tried as an id in full. The kind comes from its own column and is not
  // checked against the key's first part.
  auto slash = rest.rfind('/');
  auto objectID = base::UUID::fromText(slash == std::string_view::npos ? rest : rest.substr(slash + 1));
  if (!objectID) return std::nullopt;
  return SyncObjectState{*kind,
                         *objectID,
                         *recordID,
                         stored::readText(r[3]),
                         stored::readWhole(r[4]).value_or(0),
                         stored::readMoment(r[5]),
                         stored::readText(r[6]),
                         r[7].text() != nullptr};
}

}  // namespace

// The column list and the indexes in syncObjectOfRow must change together. The values are bound to
// the placeholders in the condition, in order.
SQLResult<std::vector<SyncObjectState>> StoreSync::readSyncObjects(SQLiteConnection& db, SQLCondition where,
                                                                   const std::vector<SQLValue>& values) {
  return stored::readRowsWhere(
      db, "SELECT kind, id, recordID, sentUpdatedAt, revision, pendingSince, lastCode, deletedAt FROM syncObjects",
      where, values, syncObjectOfRow);
}

// Turns a failed read into an empty list; a caller that must tell the two apart needs
// readAllSyncObjects.
std::vector<SyncObjectState> StoreSync::syncObjects() {
  return readAllSyncObjects().value_or(std::vector<SyncObjectState>{});
}

// The condition is true for every row, so tombstones are included.
SQLResult<std::vector<SyncObjectState>> StoreSync::readAllSyncObjects() {
  return host_.onQueue([&](SQLiteConnection& db) { return readSyncObjects(db, "1 = 1", {}); });
}

SQLResult<std::vector<RecordRow>> StoreSync::readRecordsForSync(bool withDeleted) {
  return host_.onQueue([&](SQLiteConnection& db) -> SQLResult<std::vector<RecordRow>> {
    auto read = withDeleted ? RecordRows::readRecords(db, "1") : RecordRows::readRecords(db, "deletedAt IS NULL");
    if (!read) return std::unexpected(read.error());
    // Refused rows are reported but do not fail the read: the rows that could be read are still
    // returned.
    host_.noteUnreadable("records", read->refused);
    return std::move(read->rows);
  });
}

// No row, an unreadable row and a failed read all answer nullopt. The key is the table's conflict
// target, so at most one row can match.
std::optional<SyncObjectState> StoreSync::syncObject(SyncObjectKind kind, const base::UUID& objectID) {
  const std::string key = std::string(base::toText(kind)) + "/" + objectID.text();
  return host_.onQueue([&](SQLiteConnection& db) -> std::optional<SyncObjectState> {
    auto objects = readSyncObjects(db, "id = ?", {key}).value_or(std::vector<SyncObjectState>{});
    if (objects.empty()) return std::nullopt;
    return objects.front();
  });
}

SQLResult<std::vector<SyncObjectState>> StoreSync::readSyncObjectsOf(const std::vector<std::string>& keys) {
  // One statement for any number of keys: they go as one JSON array. A key is a kind's name, "/"
  // and an id's text, so none needs escaping.
  std::string list = "[";
  // The list is longer than its opening bracket from the second key on, which is when a comma is
  // due: keys a and b give ["a","b"]. No keys give [], which matches no row. A repeated key still
  // yields its row once, and the result need not follow the order of the keys.
  for (const auto& key : keys) list += (list.size() > 1 ? ",\"" : "\"") + key + "\"";
  list += "]";
  return host_.onQueue(
      [&](SQLiteConnection& db) { return readSyncObjects(db, "id IN (SELECT value FROM json_each(?))", {list}); });
}

RecordStore::Outcome StoreSync::putSyncObject(const SyncObjectState& state, const marlowgate::Timestamp& writeTime) {
  return store_.write([&](SQLiteConnection& db) -> SQLResult<bool> {
    RETURN_IF_FAILED(putSyncState(db, state, writeTime, store_.deviceID()));
    return false;
  });
}

RecordStore::Outcome StoreSync::writeSyncBatch(const SyncBatch& batch, const marlowgate::Timestamp& writeTime,
                                               const SyncBatchFile& applyFile) {
  return host_.queue().sync([&] { return transactSyncBatch(batch, writeTime, applyFile); });
}

RecordStore::Outcome StoreSync::transactSyncBatch(const SyncBatch& batch, const marlowgate::Timestamp& writeTime,
                                                  const SyncBatchFile& applyFile) {
  // An empty batch opens no transaction and leaves the recording files' version alone.
  if (batch.empty()) return Outcome::done;
  const auto outcome = store_.transact([&](SQLiteConnection& db) -> SQLResult<bool> {
    for (const auto& state : batch.states) RETURN_IF_FAILED(putSyncState(db, state, writeTime, store_.deviceID()));
    for (const auto& file : batch.recordingFiles) RETURN_IF_FAILED(upsertRecordingFile(db, file, writeTime));
    bool changed = false;
    // An empty std::function tests false, so a batch written without applyFile still stores its
    // states, rows and cursor.
    if (applyFile)
      for (const auto& file : batch.files) {
        auto applied = applyFile(db, file);
        if (!applied) return std::unexpected(applied.error());
        changed = *applied || changed;
      }
    // The cursor comes last, after everything it vouches for has been written.
    if (batch.revision) RETURN_IF_FAILED(raiseSyncRevision(db, *batch.revision));
    // Only applyFile can make this true; a batch of states and recording-file rows alone answers
    // false.
    return changed;
  });
  // The recording files' readers look again once the rows are in, and only then.
  if (outcome == Outcome::done && !batch.recordingFiles.empty())
    recordingFileWrites_.change([](std::int64_t& count) { ++count; });
  return outcome;
}

// A state without a code has NULL there, which equals nothing in SQL, so it is not found even by
// an empty code.
SQLResult<std::vector<SyncObjectState>> StoreSync::readSyncObjectsMarked(const std::string& lastCode) {
  return host_.onQueue([&](SQLiteConnection& db) { return readSyncObjects(db, "lastCode = ?", {lastCode}); });
}

// Two numbers are needed because SQLite's data_version does not move for commits made on the
// connection that asks.
StoreSync::WriteMark StoreSync::writeMark() {
  return host_.onQueue([&](SQLiteConnection& db) {
    // Rows changed by this connection (rolled-back ones too: a mark that moves too often only
    // costs a read) and its commits, which count schema changes as well; the data version moves
    // with every commit of another connection.
    return WriteMark{syncStoreWhole(db, "SELECT total_changes()") + host_.commits(),
                     syncStoreWhole(db, "PRAGMA data_version")};
  });
}

}  // namespace tallowmere
