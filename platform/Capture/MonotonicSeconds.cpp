/*
 * Joins whole seconds and nanoseconds into one double: 2 s and 500,000,000 ns give 2.5.
 */
#include "platform/Capture/MonotonicSeconds.hpp"

#include <time.h>

namespace tallowmere::platform {

double monotonicSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

}  // namespace tallowmere::platform
