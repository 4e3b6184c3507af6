// Recording-file rows: where every track and video stands in sync. Writes bump a counter instead of
// publishing, since records and people do not change.
#include <algorithm>

#include "core/Store/Rows/RowsWhere.hpp"
#include "core/Store/Rows/StoredValues.hpp"
#include "core/Store/Sync/StoreSync.hpp"

namespace tallowmere {

namespace {

// Ends every write of this table: an error passes through and leaves the counter as it was, while
// a success adds one and returns false, the value for a write with nothing to publish.
SQLResult<bool> bumped(SQLResult<void> done, base::Locked<std::int64_t>& counter) {
  if (!done) return std::unexpected(done.error());
  counter.change([](std::int64_t& count) { ++count; });
  return false;
}

// An absent number is stored as NULL, not 0, so an unknown object size stays distinct from an
// empty object when the row is read back.
SQLValue whole(const std::optional<std::int64_t>& value) { return value ? SQLValue(*value) : SQLValue(); }

}  // namespace

// Writes the whole row, so pass a complete one: an empty optional clears its column instead of
// keeping what was stored. On a conflict only createdAt survives from the old row. It neither
// opens a write nor bumps the counter; the caller has to do both, as putRecordingFile does.
SQLResult<void> StoreSync::upsertRecordingFile(SQLiteConnection& db, const RecordingFileRow& row,
                                               const marlowgate::Timestamp& moment) {
  return db.run(
      "INSERT INTO recordingFiles (id, createdAt, updatedAt, deletedAt, deviceID, recordID, kind, fileName, "
      "source, size, state, uploadID,\npartsDone, revision, objectSize, sentAt, downloadedAt, lastPlayedAt, "
      "lastCode, accountID)\nVALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)\n"
      "ON CONFLICT(id) DO UPDATE SET updatedAt = excluded.updatedAt, deletedAt = excluded.deletedAt, deviceID "
      "= excluded.deviceID,\n  recordID = excluded.recordID, kind = excluded.kind, fileName = "
      "excluded.fileName, source = excluded.source, size = excluded.size,\n  state = excluded.state, uploadID "
      "= excluded.uploadID, partsDone = excluded.partsDone, revision = excluded.revision,\n  objectSize = "
      "excluded.objectSize, sentAt = excluded.sentAt, downloadedAt = excluded.downloadedAt,\n  lastPlayedAt = "
      "excluded.lastPlayedAt, lastCode = excluded.lastCode, accountID = excluded.accountID",
      {row.id.text(),
       moment.text(),
       moment.text(),
       row.isDeleted ? SQLValue(moment.text()) : SQLValue(),
       store_.deviceID().text(),
       row.recordID.text(),
       stored::choice(row.kind),
       row.fileName,
       stored::choice(row.source),
       row.size,
       stored::choice(row.state),
       stored::id(row.uploadID),
       row.partsDone,
       row.revision,
       whole(row.objectSize),
       stored::moment(row.sentAt),
       stored::moment(row.downloadedAt),
       stored::moment(row.lastPlayedAt),
       stored::text(row.lastCode),
       stored::id(row.accountID)});
}

// The upsert and the bump run in the same piece of work, so a failed statement leaves the counter
// unchanged.
RecordStore::Outcome StoreSync::putRecordingFile(const RecordingFileRow& row, const marlowgate::Timestamp& moment) {
  return store_.write(
      [&](SQLiteConnection& db) { return bumped(upsertRecordingFile(db, row, moment), recordingFileWrites_); });
}

// Touches only the play time and updatedAt, so sync progress in the row is not disturbed. An
// unknown id matches no row, yet still succeeds and bumps the counter.
RecordStore::Outcome StoreSync::markPlayed(const base::UUID& fileID, const marlowgate::Timestamp& moment) {
  return store_.write([&](SQLiteConnection& db) {
    return bumped(db.run("UPDATE recordingFiles SET lastPlayedAt = ?, updatedAt = ? WHERE id = ?",
                         {moment.text(), moment.text(), fileID.text()}),
                  recordingFileWrites_);
  });
}

// Changes rows only and removes no file from disk. A row with source 'downloaded' and partsDone 3
// ends as 'onService' with no source, no download time and partsDone 0; its lastPlayedAt stays.
// Rows from any other source are left alone. The states are spelled out in SQL, so they must match
// the texts that stored::choice writes.
RecordStore::Outcome StoreSync::forgetDownloadedCopies() {
  return store_.write([&](SQLiteConnection& db) {
    return bumped(db.run("UPDATE recordingFiles SET state = 'onService', source = NULL, downloadedAt = NULL, "
                         "partsDone = 0 WHERE source = 'downloaded'"),
                  recordingFileWrites_);
  });
}

// For callers that can treat a failed read as no rows; tryReadRecordingFiles keeps the error. Both
// need the connection, so they run on the queue.
std::vector<RecordingFileRow> StoreSync::readRecordingFiles(SQLiteConnection& db, SQLCondition where,
                                                            const std::vector<SQLValue>& values) {
  return tryReadRecordingFiles(db, where, values).value_or(std::vector<RecordingFileRow>{});
}

namespace {

// Indexes follow the column order of the SELECT in tryReadRecordingFiles, and the values follow
// the field order of RecordingFileRow; a new column has to be added in all three places.
std::optional<RecordingFileRow> recordingFileOfRow(const SQLRow& r) {
  auto id = stored::readID(r[0]);
  auto recordID = stored::readID(r[1]);
  auto kind = stored::readChoice<SyncObjectKind>(r[2]);
  auto fileName = stored::readText(r[3]);
  auto state = stored::readChoice<RecordingFileState>(r[6]);
  // Without these five the row cannot be placed, so none is returned. Source is not among them,
  // since forgetDownloadedCopies sets it to NULL.
  if (!id || !recordID || !kind || !fileName || !state) return std::nullopt;
  return RecordingFileRow{*id,
                          *recordID,
                          *kind,
                          *fileName,
                          stored::readChoice<RecordingFileSource>(r[4]),
                          stored::readWhole(r[5]).value_or(0),
                          *state,
                          stored::readID(r[7]),
                          stored::readWhole(r[8]).value_or(0),
                          stored::readWhole(r[9]).value_or(0),
                          stored::readWhole(r[10]),
                          stored::readMoment(r[11]),
                          stored::readMoment(r[12]),
                          stored::readMoment(r[13]),
                          stored::readText(r[14]),
                          stored::readID(r[15]),
                          r[16].text() != nullptr};
}

}  // namespace

// Adds no condition of its own: deleted rows come back too, marked by isDeleted, unless the
// caller's condition excludes them.
SQLResult<std::vector<RecordingFileRow>> StoreSync::tryReadRecordingFiles(SQLiteConnection& db, SQLCondition where,
                                                                          const std::vector<SQLValue>& values) {
  return stored::readRowsWhere(
      db,
      "SELECT id, recordID, kind, fileName, source, size, state, uploadID, partsDone, revision, objectSize, sentAt, "
      "downloadedAt,\n       lastPlayedAt, lastCode, accountID, deletedAt FROM recordingFiles",
      where, values, recordingFileOfRow);
}

// Includes rows marked deleted; check isDeleted before treating a file as present.
std::vector<RecordingFileRow> StoreSync::recordingFiles(const base::UUID& recordID) {
  return host_.onQueue(
      [&](SQLiteConnection& db) { return readRecordingFiles(db, "recordID = ?", {stored::id(recordID)}); });
}

// Finds a deleted row as well. Nothing is returned both for an unknown id and for a failed read.
std::optional<RecordingFileRow> StoreSync::recordingFile(const base::UUID& fileID) {
  return host_.onQueue([&](SQLiteConnection& db) -> std::optional<RecordingFileRow> {
    auto files = readRecordingFiles(db, "id = ?", {stored::id(fileID)});
    if (files.empty()) return std::nullopt;
    return files.front();
  });
}

// The condition is a required argument, so one that is true for each row stands for "no filter";
// deleted rows are included.
std::vector<RecordingFileRow> StoreSync::allRecordingFiles() {
  return host_.onQueue([&](SQLiteConnection& db) { return readRecordingFiles(db, "1 = 1", {}); });
}

// Same rows as allRecordingFiles, but a failed read arrives as an error, for callers that must not
// mistake it for an empty table.
SQLResult<std::vector<RecordingFileRow>> StoreSync::readAllRecordingFiles() {
  return host_.onQueue([&](SQLiteConnection& db) { return tryReadRecordingFiles(db, "1 = 1", {}); });
}

// Source and state must both say downloaded: a row whose source is set but whose state is
// something else is left out, as are deleted rows. Sorting happens after the queue is released, on
// this call's own copy.
std::vector<RecordingFileRow> StoreSync::downloadedFiles() {
  auto files = host_.onQueue([&](SQLiteConnection& db) {
    return readRecordingFiles(db, "source = 'downloaded' AND state = 'downloaded' AND deletedAt IS NULL", {});
  });
  // Least recently played first; never played counts as earliest; ties keep row order.
  std::ranges::stable_sort(files, [](const RecordingFileRow& a, const RecordingFileRow& b) {
    // True only when a was never played and b was; two never played files compare equal both ways,
    // which the sort requires. A never, B at 2000, C at 1000 and D never come out as A, D, C, B.
    if (!a.lastPlayedAt || !b.lastPlayedAt) return !a.lastPlayedAt && b.lastPlayedAt;
    return a.lastPlayedAt->millisecondsSince1970 < b.lastPlayedAt->millisecondsSince1970;
  });
  return files;
}

}  // namespace tallowmere
