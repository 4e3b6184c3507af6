/*
 * Builds the usage event for a stopped export, translating the stop reason into the event's own
 * enum.
 */
#include "core/Export/ExportUsageEvents.hpp"

#include "core/Events/LibraryEvents.hpp"

namespace tallowmere {

TallowmereEvent ExportUsageEvents::exportStopped(WholeExportStop reason, std::int64_t records) {
  return events::exportStopped(usage::sameWord<usage::ExportStopReason>(reason), records);
}

}  // namespace tallowmere
