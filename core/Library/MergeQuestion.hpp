#pragma once

#include <cstdint>
#include <string>

namespace tallowmere {

// What the confirmation of a merge of records shows.
struct MergeQuestion {
  std::int64_t count = 0;
  std::string title;  // of the earliest record; may be empty
  double length = 0;  // seconds, all of them together
  bool operator==(const MergeQuestion&) const = default;
};

}  // namespace tallowmere
