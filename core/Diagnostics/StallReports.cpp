#include "core/Diagnostics/StallReports.hpp"

#include <utility>

#include "core/Diagnostics/CrashReportStore.hpp"

namespace tallowmere {

StallReports::StallReports(Setup setup) : setup_(std::move(setup)) {}

void StallReports::stallEnded(double seconds) {
  // Shorter stalls are only counted and logged by the watch; nothing to hand to the worker.
  if (!(seconds >= CrashReportStripper::shortestHang)) return;
  setup_.work([setup = setup_, seconds] {
    if (!setup.consent()) return;
    auto report = CrashReportStripper::stallReport(seconds, setup.context());
    if (!report) return;
    setup.store->add({*report});
    if (setup.added) setup.added();
  });
}

}  // namespace tallowmere
