#include "core/Export/ExportUsageEvents.hpp"

#include <string>

namespace tallowmere {

UsageEvent ExportUsageEvents::exportStopped(WholeExportStop reason, std::int64_t records) {
  return {"export_stopped", {{"reason", std::string(base::toText(reason))}, {"records", records}}};
}

}  // namespace tallowmere
