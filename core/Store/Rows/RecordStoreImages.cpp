/*
 * Brings the stored image rows of one record in line with an image list, in two passes over a map
 * of the rows the table holds for that record. The first pass walks the list and inserts, rewrites
 * or skips each image, noting its id. The second stamps a deletion moment on live rows whose ids
 * were not noted. The first database error ends the run, leaving earlier writes to the caller's
 * transaction.
 */
#include "core/Store/Rows/RecordStoreImages.hpp"

#include <map>
#include <set>

#include "core/Store/Rows/RecordRows.hpp"
#include "core/Store/Rows/StoredValues.hpp"

namespace tallowmere {

ImageRow RecordStoreImages::wanted(const base::UUID& recordID, const RecordingDetails::Image& image,
                                   const marlowgate::Timestamp& createdAt, const marlowgate::Timestamp& at,
                                   const base::UUID& deviceID) {
  // deletedAt stays empty, so a listed image whose row is a tombstone compares as changed and is
  // written back as live.
  ImageRow row;
  row.id = image.id;
  row.createdAt = createdAt;
  row.updatedAt = at;
  row.deviceID = deviceID;
  row.recordID = recordID;
  row.kind = image.kind;
  row.fileName = image.fileName;
  if (image.time) row.time = image.time->value;
  row.bytes = image.bytes;
  row.pixelWidth = image.pixelWidth;
  row.pixelHeight = image.pixelHeight;
  row.namesRead = image.namesRead;
  row.namesAdded = image.namesAdded;
  return row;
}

SQLResult<void> RecordStoreImages::syncImages(SQLiteConnection& db, const base::UUID& recordID,
                                              const RecordingDetails& details, const marlowgate::Timestamp& at) const {
  auto read = RecordRows::readImages(db, "recordID = ?", {stored::id(recordID)});
  if (!read) return std::unexpected(read.error());
  std::map<base::UUID, ImageRow> existing;
  for (auto& row : read->rows) existing.emplace(row.id, std::move(row));

  std::set<base::UUID> seen;
  for (const auto& image : details.images) {
    seen.insert(image.id);
    auto found = existing.find(image.id);
    if (found == existing.end()) {
      // An id the table already holds under another record, or in a row that does not decode,
      // is left alone: inserting over it would fail the caller's whole transaction every time.
      auto taken = db.scalar("SELECT id FROM images WHERE id = ?", {stored::id(image.id)});
      if (!taken) return std::unexpected(taken.error());
      if (*taken) continue;
      if (auto done = RecordRows::insertImage(db, wanted(recordID, image, image.createdAt, at, deviceID)); !done)
        return done;
      continue;
    }
    // The stored createdAt is kept, so a different one in the details never counts as a change.
    const auto row = wanted(recordID, image, found->second.createdAt, at, deviceID);
    // Both stamps are evened out before comparing; otherwise a new moment alone would make each
    // row look changed.
    auto unchanged = found->second;
    unchanged.updatedAt = at;
    unchanged.deviceID = deviceID;
    if (unchanged == row) continue;  // the stored row keeps its updatedAt
    if (auto done = RecordRows::updateImage(db, row); !done) return done;
  }
  for (const auto& [id, row] : existing) {
    // A row already deleted keeps its first deletion moment.
    if (seen.contains(id) || row.deletedAt) continue;
    auto done = db.run("UPDATE images SET deletedAt = ?, updatedAt = ?, deviceID = ? WHERE id = ?",
                       {stored::moment(at), stored::moment(at), stored::id(deviceID), stored::id(id)});
    if (!done) return done;
  }
  return {};
}

}  // namespace tallowmere
