#pragma once

#include <cstdint>

namespace tallowmere {

// The allowance a transcription reply of the maker's service reports in its header
// "X-Tallowmere-Allowance".
struct AllowanceHeader {
  std::int64_t usedSeconds = 0;
  std::int64_t capSeconds = 0;
  bool operator==(const AllowanceHeader&) const = default;
};

}  // namespace tallowmere
