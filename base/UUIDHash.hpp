#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/UUID.hpp"

namespace base {

// Hashes an id for unordered containers. Every byte counts: ids made in order (as tests and
// benchmarks make them) differ only in their last bytes.
struct UUIDHash {
  std::size_t operator()(const UUID& id) const noexcept {
    std::uint64_t high = 0, low = 0;
    std::memcpy(&high, id.bytes.data(), sizeof high);
    std::memcpy(&low, id.bytes.data() + sizeof high, sizeof low);
    const std::uint64_t mixed = low ^ (high * 0x9E3779B97F4A7C15ull);
    return static_cast<std::size_t>(mixed ^ (mixed >> 29));
  }
};

}  // namespace base
