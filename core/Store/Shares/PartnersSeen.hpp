#pragma once

#include <cstdint>
#include <string>

namespace tallowmere {

// The newest revision of an account's sealed partners file that this computer has read or
// written, and the SHA-256 of its sealed bytes (lower-case hex). The service keeps the file; this
// is how a computer tells an older copy handed back as current.
struct PartnersSeen {
  std::int64_t revision = 0;
  std::string digest;
  bool operator==(const PartnersSeen&) const = default;
};

}  // namespace tallowmere
