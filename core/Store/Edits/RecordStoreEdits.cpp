// Small writes to one record row that the library shows before the next folder scan confirms
// them. The folders stay the truth; reconciliation alone brings a tombstoned row back.
#include "core/Store/Edits/RecordStoreEdits.hpp"
#include "core/Store/Edits/StoreEdits.hpp"
#include "core/Store/Rows/RecordRows.hpp"
#include "core/Store/Rows/StoredValues.hpp"

namespace tallowmere {

// Retires a record in two updates, first its own row and then its links. Neither opens a
// transaction, so the caller's transaction must hold both, or a failed second update would leave a
// retired record with live links.
SQLResult<void> RecordStoreEdits::tombstone(SQLiteConnection& db, const base::UUID& recordID,
                                            const base::UUID& deviceID, const marlowgate::Timestamp& at) {
  // One list serves both statements because their placeholders stand in the same order: deletedAt,
  // updatedAt, deviceID, then the record's id. A change to one statement's order must be made in
  // the other too.
  const std::vector<SQLValue> values{stored::moment(at), stored::moment(at), stored::id(deviceID),
                                     stored::id(recordID)};
  // The deletedAt IS NULL test makes a repeat harmless: a second call matches no row, so updatedAt
  // and deviceID keep their values as well. Matching no row counts as success.
  if (auto done = db.run(
          "UPDATE records SET deletedAt = ?, updatedAt = ?, deviceID = ? WHERE id = ? AND deletedAt IS NULL", values);
      !done)
    return done;
  // This runs even when the first update matched nothing, so a link still live under a record
  // tombstoned earlier is retired now, with the moment of this call.
  return db.run(
      "UPDATE recordPeople SET deletedAt = ?, updatedAt = ?, deviceID = ? WHERE recordID = ? AND deletedAt IS NULL",
      values);
}

RecordStore::Outcome StoreEdits::setTitle(const std::string& title, const base::UUID& recordID,
                                          const marlowgate::Timestamp& moment) {
  return store_.write([&](SQLiteConnection& db) -> SQLResult<bool> {
    // The row is read before the update because the old title is needed for the comparison below.
    auto read = RecordRows::readRecords(db, "id = ?", {stored::id(recordID)});
    if (!read) return std::unexpected(read.error());
    auto done = db.run("UPDATE records SET title = ?, updatedAt = ?, deviceID = ? WHERE id = ?",
                       {SQLValue(title), stored::moment(moment), stored::id(store_.deviceID()), stored::id(recordID)});
    if (!done) return std::unexpected(done.error());
    // An unknown id gives no rows and raises no edit, though the write still succeeds. An
    // unchanged title raises none either, but its updatedAt and deviceID have been renewed by
    // then.
    if (!read->rows.empty() && read->rows.front().title != title) store_.raiseEdit(recordID, RecordStore::Edit::title);
    return true;
  });
}

RecordStore::Outcome StoreEdits::setCopy(const base::UUID& recordID, RecordRow::CopyState state,
                                         const std::optional<std::string>& fileName,
                                         const std::optional<base::Bytes>& folderBookmark,
                                         const std::optional<marlowgate::Timestamp>& writtenAt,
                                         const marlowgate::Timestamp& moment) {
  return store_.write([&](SQLiteConnection& db) -> SQLResult<bool> {
    // Each coalesce falls back to the column's own value when null is bound. After a call with
    // "copy.md", a call without a file name leaves "copy.md" in place, so this method can replace
    // these three columns but cannot clear them.
    auto done = db.run(
        "UPDATE records SET markdownState = ?, markdownFileName = coalesce(?, markdownFileName),\n"
        "markdownFolderBookmark = coalesce(?, markdownFolderBookmark), markdownWrittenAt = coalesce(?, "
        "markdownWrittenAt),\n"
        "updatedAt = ?, deviceID = ? WHERE id = ?",
        {stored::choice(state), stored::text(fileName), folderBookmark ? SQLValue(*folderBookmark) : SQLValue(),
         stored::moment(writtenAt), stored::moment(moment), stored::id(store_.deviceID()), stored::id(recordID)});
    if (!done) return std::unexpected(done.error());
    return true;
  });
}

RecordStore::Outcome StoreEdits::setCopyRenameDue(bool due, const base::UUID& recordID,
                                                  const marlowgate::Timestamp& moment) {
  return store_.write([&](SQLiteConnection& db) -> SQLResult<bool> {
    auto done =
        db.run("UPDATE records SET markdownRenameDue = ?, updatedAt = ?, deviceID = ? WHERE id = ?",
               {stored::flag(due), stored::moment(moment), stored::id(store_.deviceID()), stored::id(recordID)});
    if (!done) return std::unexpected(done.error());
    // False commits the change without calling the change handlers, where the other edits here
    // return true.
    return false;
  });
}

RecordStore::Outcome StoreEdits::tombstone(const base::UUID& recordID, const marlowgate::Timestamp& moment) {
  return store_.write([&](SQLiteConnection& db) -> SQLResult<bool> {
    // Handing the error back makes the whole write fail, which also takes back the record's update
    // when only the one on its links failed.
    if (auto done = RecordStoreEdits::tombstone(db, recordID, store_.deviceID(), moment); !done)
      return std::unexpected(done.error());
    return true;
  });
}

}  // namespace tallowmere
