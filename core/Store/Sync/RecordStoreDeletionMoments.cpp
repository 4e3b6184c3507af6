// The deletions the hourly limit counts, kept so that a new start of the program grants no more.
#include "core/Store/Rows/StoredValues.hpp"
#include "core/Store/Sync/StoreSync.hpp"

namespace tallowmere {

std::vector<std::int64_t> StoreSync::deletionMoments() {
  return host_.onQueue([&](SQLiteConnection& db) {
    std::vector<std::int64_t> moments;
    auto rows = db.rows("SELECT atMilliseconds FROM deletionMoments ORDER BY id");
    if (!rows) return moments;
    for (const auto& r : *rows)
      if (auto at = stored::readWhole(r[0])) moments.push_back(*at);
    return moments;
  });
}

RecordStore::Outcome StoreSync::setDeletionMoments(const std::vector<std::int64_t>& moments) {
  return store_.write([&](SQLiteConnection& db) -> SQLResult<bool> {
    if (auto done = db.run("DELETE FROM deletionMoments"); !done) return std::unexpected(done.error());
    for (const auto at : moments)
      if (auto done = db.run("INSERT INTO deletionMoments (atMilliseconds) VALUES (?)", {at}); !done)
        return std::unexpected(done.error());
    return false;
  });
}

}  // namespace tallowmere
