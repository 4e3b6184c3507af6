#pragma once

#include <optional>
#include <string>

namespace tallowmere {

// The network seam of the key check: the HTTP status of an authorized GET, or none when no HTTP
// answer came, then whether the server's certificate was what the connection refused. Blocks;
// never fails otherwise.
class KeyCheckTransport {
 public:
  struct Answer {
    std::optional<int> status;
    bool certificateRefused = false;
    bool operator==(const Answer&) const = default;
  };

  virtual ~KeyCheckTransport() = default;
  virtual Answer ask(const std::string& address, const std::string& bearer) = 0;
};

}  // namespace tallowmere
