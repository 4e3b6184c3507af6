#pragma once

#include <cstdint>

namespace tallowmere {

// A half-open range of byte offsets: from `lower` up to, not including, `upper`. Used both for the
// parts of a sealed recording file and for the ranges read from the service.
struct ByteRange {
  std::int64_t lower = 0;
  std::int64_t upper = 0;
  bool operator==(const ByteRange&) const = default;
};

}  // namespace tallowmere
