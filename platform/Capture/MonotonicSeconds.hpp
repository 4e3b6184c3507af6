#pragma once

namespace tallowmere::platform {

// CLOCK_MONOTONIC in seconds: the host time every capture source stamps its audio and pictures
// with, and the clock of bounded waits.
double monotonicSeconds();

}  // namespace tallowmere::platform
