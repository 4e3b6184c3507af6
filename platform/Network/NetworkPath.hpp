#pragma once

#include <chrono>
#include <stop_token>

namespace tallowmere::platform {

// Whether the computer can reach a network at all. Recording parts wait on it instead of failing
// at once while the computer is offline.
class NetworkPath {
 public:
  virtual ~NetworkPath() = default;
  // Waits until a network is reachable, `deadline` passes or `stop` is asked for; answers whether
  // a network is reachable. Answers at once when one already is.
  virtual bool waitUntilReachable(std::chrono::steady_clock::time_point deadline, std::stop_token stop) = 0;
};

}  // namespace tallowmere::platform
