/*
 * Merges chosen columns of a caller's row into the stored one: the row is read by its ID, the
 * listed columns are copied over it, and the whole row is put back. A caller therefore has to fill
 * in just the ID and the columns it lists, as the parts-done writer in RecordingFileFetch.cpp
 * does.
 */
#include "core/Sync/RecordingFileColumns.hpp"

#include "core/Store/RecordStore.hpp"
#include "core/Store/Sync/StoreSync.hpp"

namespace tallowmere::RecordingFileColumns {

bool write(RecordStore& store, const RecordingFileRow& working, std::initializer_list<Column> columns,
           const marlowgate::Timestamp& moment) {
  auto current = store.sync().recordingFile(working.id);
  if (!current) return false;
  for (auto column : columns) {
    switch (column) {
      case Column::state:
        current->state = working.state;
        break;
      case Column::source:
        current->source = working.source;
        break;
      case Column::size:
        current->size = working.size;
        break;
      case Column::uploadID:
        current->uploadID = working.uploadID;
        break;
      case Column::partsDone:
        current->partsDone = working.partsDone;
        break;
      case Column::revision:
        current->revision = working.revision;
        break;
      case Column::objectSize:
        current->objectSize = working.objectSize;
        break;
      case Column::sentAt:
        current->sentAt = working.sentAt;
        break;
      case Column::downloadedAt:
        current->downloadedAt = working.downloadedAt;
        break;
      case Column::lastCode:
        current->lastCode = working.lastCode;
        break;
      case Column::accountID:
        current->accountID = working.accountID;
        break;
      case Column::isDeleted:
        // The one column that is merged, not copied: stored true with working false stays true,
        // and stored false with working true becomes true, so a row read before the deletion
        // cannot clear it.
        current->isDeleted = current->isDeleted || working.isDeleted;
        break;
    }
  }
  return store.sync().putRecordingFile(*current, moment) == RecordStore::Outcome::done;
}

}  // namespace tallowmere::RecordingFileColumns
