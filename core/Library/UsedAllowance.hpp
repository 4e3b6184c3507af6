#pragma once

#include <chrono>
#include <cstdint>

namespace tallowmere {

// The maker's transcription allowance once this month's is used up: how much it holds and the
// day it renews, as the allowance call answered.
struct UsedAllowance {
  // What the maker's service allows a month while it has not said its allowance.
  static constexpr std::int64_t assumedCapSeconds = 72'000;

  std::int64_t capSeconds = 0;
  std::chrono::system_clock::time_point renewsAt;
  bool operator==(const UsedAllowance&) const = default;
};

}  // namespace tallowmere
