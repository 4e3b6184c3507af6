#pragma once

namespace base {

// CLOCK_MONOTONIC in seconds: the host time every capture source stamps its audio and pictures
// with, the clock of bounded waits and the clock fades and followers measure their steps by.
double monotonicSeconds();

}  // namespace base
