/*
 * Serves pages of an account's stored rows in revision order from an index of revision to object
 * key. A request refreshes the index if the counter or table size moved, then walks it above the
 * cursor. An entry that no longer matches its row ends the walk, and one rebuild and a second walk
 * follow. Pages hold pointers into the caller's table, so they must be used before those rows go.
 */
#include "core/ServiceDouble/ChangeFeed.hpp"

#include <algorithm>
#include <limits>

namespace tallowmere {

ChangeFeed::Index ChangeFeed::build(const std::map<std::string, DoubleStored>& table, std::int64_t lastRevision) {
  Index index;
  index.lastRevision = lastRevision;
  index.size = table.size();
  for (const auto& [key, stored] : table) index.keys.try_emplace(stored.row.revision, key);
  return index;
}

bool ChangeFeed::take(const Index& index, const std::map<std::string, DoubleStored>& table, std::int64_t after,
                      std::int64_t limit, Page& page) const {
  page = Page{};
  for (auto entry = index.keys.upper_bound(after); entry != index.keys.end(); ++entry) {
    auto stored = table.find(entry->second);
    if (stored == table.end() || stored->second.row.revision != entry->first) return false;  // stale
    // Tested before a row is taken, so cut means another stored row really follows: with limit 2
    // and revisions 5, 6 and 7 above the cursor, reaching 7 sets it.
    if (std::ssize(page.rows) == limit) {
      page.cut = true;
      return true;
    }
    page.rows.push_back(&stored->second);
  }
  return true;
}

ChangeFeed::Page ChangeFeed::page(const base::UUID& account, const std::map<std::string, DoubleStored>& table,
                                  std::int64_t lastRevision, std::int64_t after, std::int64_t limit) {
  limit = std::clamp<std::int64_t>(limit, 0, mostRows);
  Index& index = indexes_[account];
  if (index.lastRevision != lastRevision || index.size != table.size()) index = build(table, lastRevision);
  Page page;
  if (!take(index, table, after, limit, page)) {
    index = build(table, lastRevision);
    // The result needs no test, because the index was just built from this same table.
    take(index, table, after, limit, page);
  }
  return page;
}

std::vector<SyncObjectRow> ChangeFeed::joinForged(std::vector<SyncObjectRow> real, bool cut,
                                                  const std::vector<SyncObjectRow>& forged, std::int64_t after) {
  // A cut page with no real row takes no forged row either: its cursor must not move.
  const std::int64_t highest = cut ? (real.empty() ? after : real.back().revision) : std::numeric_limits<std::int64_t>::max();
  for (const auto& row : forged)
    if (row.revision > after && row.revision <= highest) real.push_back(row);
  std::ranges::stable_sort(real, {}, &SyncObjectRow::revision);
  return real;
}

}  // namespace tallowmere
