#pragma once

#include <cstdint>

namespace tallowmere {

// The sharing figures of the diagnostics.
struct SharingCounts {
  std::int64_t sent = 0;
  std::int64_t claimed = 0;
  std::int64_t removed = 0;
  std::int64_t received = 0;
  std::int64_t people = 0;
  std::int64_t recordsSharedAutomatically = 0;
  std::int64_t keptBack = 0;

  bool operator==(const SharingCounts&) const = default;
};

}  // namespace tallowmere
