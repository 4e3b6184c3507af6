// The store's part of a merge of records: save the sources, retire them with their links, and on
// undo retire the merged record and write the sources back exactly as they were.
#include "base/Expected.hpp"
#include "core/Store/Edits/RecordStoreEdits.hpp"
#include "core/Store/Edits/RowWriteBack.hpp"
#include "core/Store/Edits/StoreEdits.hpp"
#include "core/Store/Rows/RecordRows.hpp"
#include "core/Store/Rows/StoredValues.hpp"

namespace tallowmere {

// Reads each source in turn within one call on the store's queue. It is all or nothing: one id
// without a row gives no memento, even if the sources before it were read.
std::optional<MergeMemento> StoreEdits::mergeMemento(const std::vector<base::UUID>& recordIDs) {
  return host_.onQueue([&](SQLiteConnection& db) -> std::optional<MergeMemento> {
    MergeMemento memento;
    for (const auto& id : recordIDs) {
      auto rows = RecordRows::readRecords(db, "id = ?", {stored::id(id)});
      if (!rows || rows->rows.empty()) return std::nullopt;
      memento.records.push_back(rows->rows.front());
      // Links tombstoned earlier are left out because retiring the sources does not touch them, so
      // an undo has nothing to restore there.
      auto links = RecordRows::readLinks(db, "recordID = ? AND deletedAt IS NULL", {stored::id(id)});
      if (!links) return std::nullopt;
      memento.links.insert(memento.links.end(), links->rows.begin(), links->rows.end());
    }
    return memento;
  });
}

RecordStore::Outcome StoreEdits::tombstoneMergedSources(const std::vector<base::UUID>& recordIDs,
                                                        const marlowgate::Timestamp& moment) {
  return store_.write([&](SQLiteConnection& db) -> SQLResult<bool> {
    // A failure on one source leaves the lambda at once and fails the single write that covers
    // them all, so sources are never retired in part.
    for (const auto& id : recordIDs) RETURN_IF_FAILED(RecordStoreEdits::tombstone(db, id, store_.deviceID(), moment));
    return true;
  });
}

RecordStore::Outcome StoreEdits::undoMerge(const MergeMemento& memento, const base::UUID& mergedID,
                                           const marlowgate::Timestamp& moment) {
  return store_.write([&](SQLiteConnection& db) -> SQLResult<bool> {
    // The tombstone must come before the write-back. If the merged record is also a source, the
    // saved row then clears the tombstone again; in the other order the restored record would end
    // up retired.
    RETURN_IF_FAILED(RecordStoreEdits::tombstone(db, mergedID, store_.deviceID(), moment));
    for (const auto& row : memento.records) RETURN_IF_FAILED(RecordRows::updateRecord(db, row));
    // The saved links were live, so writing them back also sets deletedAt to null again.
    for (const auto& link : memento.links) RETURN_IF_FAILED(writeBack(db, "recordPeople", RecordRows::values(link)));
    return true;
  });
}

}  // namespace tallowmere
