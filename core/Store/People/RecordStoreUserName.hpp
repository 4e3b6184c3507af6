#pragma once

#include "base/UUID.hpp"
#include "core/SQLite/SQLiteConnection.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

// The user-name mark of one record, on a connection inside a transaction the caller holds on the
// store queue. While the mark is set, the record's files still name the user by an old name (or
// wait for the user's name to be written into them), so the people sync keeps the user linked.
// The waiting forms are members of RecordStore.
struct RecordStoreUserName {
  // Yes only for the integer 1 (or a real whose whole part is 1); no row reads as no.
  [[nodiscard]] static SQLResult<bool> isStale(SQLiteConnection& db, const base::UUID& recordID);
  [[nodiscard]] static SQLResult<void> markStale(SQLiteConnection& db, const base::UUID& recordID,
                                                 const base::UUID& deviceID, const marlowgate::Timestamp& at);
};

}  // namespace tallowmere
