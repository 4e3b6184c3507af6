#pragma once

#include <optional>
#include <string>

namespace tallowmere {

// The network seam of the key check: the HTTP status of an authorized GET, or none when no HTTP
// answer came. Blocks; never fails otherwise.
class KeyCheckTransport {
 public:
  virtual ~KeyCheckTransport() = default;
  virtual std::optional<int> status(const std::string& address, const std::string& bearer) = 0;
};

}  // namespace tallowmere
