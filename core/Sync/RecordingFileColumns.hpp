#pragma once

#include <initializer_list>

#include "core/Store/Sync/RecordingFileRow.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

class RecordStore;

// The columns of a recording-file row that one step of sync owns. A step that waited (on the
// service, on the disk) writes back by reading the row again and changing only its own columns,
// so what another step wrote meanwhile stays; a deletion is never undone this way.
namespace RecordingFileColumns {

enum class Column {
  state,
  source,
  size,
  uploadID,
  partsDone,
  revision,
  objectSize,
  sentAt,
  downloadedAt,
  lastCode,
  accountID,
  isDeleted,
};

// False when the row is not in the store (nothing written) or the write failed.
bool write(RecordStore& store, const RecordingFileRow& working, std::initializer_list<Column> columns,
           const marlowgate::Timestamp& moment);

}  // namespace RecordingFileColumns

}  // namespace tallowmere
