#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "base/UUID.hpp"
#include "packages/formats/Timestamp.hpp"

namespace tallowmere {

// A merge of records under way, as the records list shows it.
struct MergeProgress {
  base::UUID mergedID;                // the record the merge makes
  std::vector<base::UUID> sourceIDs;  // the records being merged, in order
  std::string title;
  marlowgate::Timestamp startedAt;
  double length = 0;
  std::int64_t joined = 0;  // sources joined so far
  bool operator==(const MergeProgress&) const = default;
};

}  // namespace tallowmere
