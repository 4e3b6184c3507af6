// The deletions the hourly limit counts, kept so that a new start of the program grants no more.
#include "core/Store/RecordStore.hpp"
#include "core/Store/Rows/StoredValues.hpp"

namespace tallowmere {

std::vector<std::int64_t> RecordStore::deletionMoments() {
  return onQueue([&](SQLiteConnection& db) {
    std::vector<std::int64_t> moments;
    auto rows = db.rows("SELECT atMilliseconds FROM deletionMoments ORDER BY id");
    if (!rows) return moments;
    for (const auto& r : *rows)
      if (auto at = stored::readWhole(r[0])) moments.push_back(*at);
    return moments;
  });
}

RecordStore::Outcome RecordStore::setDeletionMoments(const std::vector<std::int64_t>& moments) {
  return write([&](SQLiteConnection& db) -> SQLResult<bool> {
    if (auto done = db.run("DELETE FROM deletionMoments"); !done) return std::unexpected(done.error());
    for (const auto at : moments)
      if (auto done = db.run("INSERT INTO deletionMoments (atMilliseconds) VALUES (?)", {at}); !done)
        return std::unexpected(done.error());
    return false;
  });
}

}  // namespace tallowmere
