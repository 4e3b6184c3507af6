/*
 * Serves revision-ordered reads of an account's key-ordered table through a cached index. A read
 * first gets the index from `fresh`, which compares counter and size, then searches it by revision
 * and checks the entries it meets against their rows. A mismatch triggers one rebuild and a second
 * try. Forged rows never enter the index; they are merged into a finished page.
 */
#include "core/ServiceRules/ChangeFeed.hpp"

#include <algorithm>
#include <limits>

namespace tallowmere {

ChangeFeed::Index ChangeFeed::build(const Table& table, std::int64_t lastRevision) {
  Index index;
  index.lastRevision = lastRevision;
  index.size = table.size();
  index.entries.reserve(table.size());
  // A map's elements stay where they are when others are inserted, so these pointers outlast
  // growth but not erasure.
  for (const auto& [key, stored] : table) index.entries.push_back({stored.row.revision, &stored});
  std::ranges::sort(index.entries, {}, &Entry::revision);
  return index;
}

bool ChangeFeed::take(const Index& index, std::int64_t after, std::int64_t limit, Page& page) {
  page = Page{};
  page.rows.reserve(static_cast<std::size_t>(limit));
  auto entry = std::ranges::upper_bound(index.entries, after, {}, &Entry::revision);
  for (; entry != index.entries.end(); ++entry) {
    // Tested before the limit, so the entry that only proves the page is cut is checked too. A
    // false return leaves `page` partly filled; the next call clears it.
    if (entry->stored->row.revision != entry->revision) return false;  // stale
    if (std::ssize(page.rows) == limit) {
      page.cut = true;
      return true;
    }
    page.rows.push_back(entry->stored);
  }
  return true;
}

ChangeFeed::Index& ChangeFeed::fresh(const base::UUID& account, const Table& table, std::int64_t lastRevision) {
  Index& index = indexes_[account];
  if (index.lastRevision != lastRevision || index.size != table.size()) index = build(table, lastRevision);
  return index;
}

const RulesStored* ChangeFeed::at(const base::UUID& account, const Table& table, std::int64_t lastRevision,
                                  std::int64_t revision) {
  Index* index = &fresh(account, table, lastRevision);
  for (int attempt = 0; attempt < 2; ++attempt) {
    const auto entry = std::ranges::lower_bound(index->entries, revision, {}, &Entry::revision);
    if (entry == index->entries.end() || entry->revision != revision) return nullptr;
    if (entry->stored->row.revision == revision) return entry->stored;
    // Stale: the row was written again since, or another took its place.
    *index = build(table, lastRevision);
  }
  return nullptr;
}

ChangeFeed::Page ChangeFeed::page(const base::UUID& account, const Table& table, std::int64_t lastRevision,
                                  std::int64_t after, std::int64_t limit) {
  // Must come before `take`, whose `reserve` would turn a negative limit into a huge size.
  limit = std::clamp<std::int64_t>(limit, 0, mostRows);
  Index& index = fresh(account, table, lastRevision);
  Page page;
  if (!take(index, after, limit, page)) {
    index = build(table, lastRevision);
    // The result can be ignored: a just-built index matches its rows.
    take(index, after, limit, page);
  }
  return page;
}

void ChangeFeed::forget(const base::UUID& account) { indexes_.erase(account); }

void ChangeFeed::forgetAll() { indexes_.clear(); }

// For example, a cut page after 10 with real rows 12 and 15 takes forged 11 and 14 but leaves 16
// for a later page.
std::vector<SyncObjectRow> ChangeFeed::joinForged(std::vector<SyncObjectRow> real, bool cut,
                                                  const std::vector<SyncObjectRow>& forged, std::int64_t after) {
  // A cut page with no real row takes no forged row either: its cursor must not move.
  const std::int64_t highest =
      cut ? (real.empty() ? after : real.back().revision) : std::numeric_limits<std::int64_t>::max();
  bool joined = false;
  for (const auto& row : forged)
    if (row.revision > after && row.revision <= highest) {
      // Appended behind the real rows, so the stable sort keeps a real row first on a tie.
      real.push_back(row);
      joined = true;
    }
  // The real rows come in revision order already; only forged ones need placing among them.
  if (joined) std::ranges::stable_sort(real, {}, &SyncObjectRow::revision);
  return real;
}

}  // namespace tallowmere
