/*
 * Folds seconds and nanoseconds into one double: 2 and 500000000 give 2.5.
 */
#include "base/MonotonicSeconds.hpp"

#include <time.h>

namespace base {

double monotonicSeconds() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

}  // namespace base
