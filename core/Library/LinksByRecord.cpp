#include "core/Library/LinksByRecord.hpp"

#include <algorithm>
#include <cstddef>

namespace tallowmere {

namespace {

// Links next to one another that name one record.
struct LinkRun {
  base::UUID record;
  std::size_t first = 0;
  std::size_t end = 0;
};

}  // namespace

std::vector<LinkedIDs> linksByRecord(const std::vector<RecordPersonLink>& links) {
  std::vector<LinkedIDs> stored;
  stored.reserve(links.size());
  std::vector<LinkRun> runs;
  for (const auto& link : links) {
    if (runs.empty() || runs.back().record != link.recordID) runs.push_back({link.recordID, stored.size(), 0});
    stored.push_back({link.recordID, link.personID});
    runs.back().end = stored.size();
  }
  if (std::ranges::is_sorted(runs, {}, &LinkRun::record)) return stored;
  // Stable: the runs of one record keep the order they were stored in.
  std::ranges::stable_sort(runs, {}, &LinkRun::record);
  std::vector<LinkedIDs> sorted;
  sorted.reserve(stored.size());
  for (const auto& run : runs)
    sorted.insert(sorted.end(), stored.begin() + static_cast<std::ptrdiff_t>(run.first),
                  stored.begin() + static_cast<std::ptrdiff_t>(run.end));
  return sorted;
}

}  // namespace tallowmere
