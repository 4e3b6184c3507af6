#pragma once

#include "base/UUID.hpp"
#include "core/SQLite/SQLiteConnection.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

// Record edits on a connection inside a transaction the caller holds; the waiting forms are
// members of RecordStore.
struct RecordStoreEdits {
  // The record and every live link of it get the same deletedAt; a record tombstoned before keeps
  // its first one, and so do links tombstoned before.
  [[nodiscard]] static SQLResult<void> tombstone(SQLiteConnection& db, const base::UUID& recordID,
                                                 const base::UUID& deviceID, const marlowgate::Timestamp& at);
};

}  // namespace tallowmere
