#include <gtest/gtest.h>

#include <algorithm>

#include "core/Library/LinksByRecord.hpp"

namespace tallowmere {
namespace {

base::UUID numbered(const char* kind, int n) {
  return base::UUID::nameBased(base::UUID{}, std::string(kind) + " " + std::to_string(n));
}

// Records named by number, each link's person by its place in the list, so that the order of a
// record's links shows.
std::vector<RecordPersonLink> links(const std::vector<int>& records) {
  std::vector<RecordPersonLink> made;
  for (std::size_t at = 0; at < records.size(); ++at) {
    RecordPersonLink link;
    link.recordID = numbered("record", records[at]);
    link.personID = numbered("person", static_cast<int>(at));
    made.push_back(link);
  }
  return made;
}

// What a stable sort of every link by its record gives.
std::vector<LinkedIDs> stablySorted(const std::vector<RecordPersonLink>& stored) {
  std::vector<LinkedIDs> sorted;
  for (const auto& link : stored) sorted.push_back({link.recordID, link.personID});
  std::ranges::stable_sort(sorted, {}, &LinkedIDs::record);
  return sorted;
}

TEST(LinksByRecord, GivesEachRecordsLinksTogetherInTheOrderStored) {
  struct Case {
    const char* name;
    std::vector<int> records;  // the record of each link, in the order stored
  };
  const std::vector<Case> cases = {
      {"none", {}},
      {"one link", {1}},
      {"each record's together", {1, 1, 1, 2, 2, 3, 4, 4}},
      {"a record's links apart", {1, 1, 2, 2, 1, 3, 1}},
      {"every link apart", {3, 1, 2, 3, 1, 2, 3, 1, 2}},
      {"one record", {5, 5, 5, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto stored = links(c.records);
    EXPECT_EQ(linksByRecord(stored), stablySorted(stored));
  }
}

}  // namespace
}  // namespace tallowmere
