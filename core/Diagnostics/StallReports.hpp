#pragma once

#include <functional>
#include <memory>

#include "core/Diagnostics/CrashReportStripper.hpp"

namespace tallowmere {

class CrashReportStore;

// What the program does when the main-thread watch says a stall has ended: a stall of two seconds
// or more, while crash reporting is allowed, becomes a stall report in the store, and the program
// is told a report was added. The watch calls this on the main thread right after the stall, so
// the consent read, the report and the file work go to `work` (a background queue) and the main
// thread, just freed, takes none of it.
class StallReports {
 public:
  struct Setup {
    std::function<bool()> consent;
    std::function<CrashReportStripper::Context()> context;  // for the current moment
    std::shared_ptr<CrashReportStore> store;
    std::function<void()> added;
    std::function<void(std::function<void()>)> work;
  };

  explicit StallReports(Setup setup);

  // The watch's handler.
  void stallEnded(double seconds);

 private:
  Setup setup_;
};

}  // namespace tallowmere
