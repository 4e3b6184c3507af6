#include "core/Export/ExportUsageEvents.hpp"

namespace tallowmere {

TallowmereEvent ExportUsageEvents::exportStopped(WholeExportStop reason, std::int64_t records) {
  return TallowmereEvent::exportStopped(usage::sameWord<usage::ExportStopReason>(reason), records);
}

}  // namespace tallowmere
