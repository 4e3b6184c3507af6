#pragma once

#include "core/Reports/ReportsWatch.hpp"

namespace tallowmere {

// What tests read of the reports' watch that the program never asks for; the watch names this class
// its friend, so that its public face is what the program uses.
class ReportsWatchProbe {
 public:
  explicit ReportsWatchProbe(const ReportsWatch& watch) : watch_(watch) {}
  // Whether a request for the reports is under way.
  bool isAsking() const { return watch_.asking_; }

 private:
  const ReportsWatch& watch_;
};

inline ReportsWatchProbe probeOf(const ReportsWatch& watch) { return ReportsWatchProbe(watch); }

}  // namespace tallowmere
