/*
 * Polls a condition against a monotonic deadline, testing it before the clock, so that even a zero
 * limit gives it one look.
 */
#include "testsupport/Eventually.hpp"

#include <thread>

namespace tallowmere::testsupport {

bool eventually(const std::function<bool()>& happened, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  while (!happened()) {
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(2));
  }
  return true;
}

}  // namespace tallowmere::testsupport
