#pragma once

#include "base/UUID.hpp"
#include "core/Formats/RecordingDetails.hpp"
#include "core/SQLite/SQLiteConnection.hpp"
#include "core/Store/Rows/ImageRow.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

// A record's `images` rows follow the image list of its details, inside a transaction the caller
// holds on the store queue. The details are the truth: an image they list has a live row, one
// they no longer list keeps a tombstone, and an unchanged image costs no write.
struct RecordStoreImages {
  const base::UUID deviceID;  // the store's own, stamped on every write

  static ImageRow wanted(const base::UUID& recordID, const RecordingDetails::Image& image,
                         const marlowgate::Timestamp& createdAt, const marlowgate::Timestamp& at,
                         const base::UUID& deviceID);

  [[nodiscard]] SQLResult<void> syncImages(SQLiteConnection& db, const base::UUID& recordID,
                                           const RecordingDetails& details, const marlowgate::Timestamp& at) const;
};

}  // namespace tallowmere
