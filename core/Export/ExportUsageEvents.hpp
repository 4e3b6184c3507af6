#pragma once

#include <cstdint>

#include "core/Events/TallowmereEvent.hpp"
#include "core/Export/WholeExportValues.hpp"

namespace tallowmere {

// The usage events of exports other than the shared "export_completed".
struct ExportUsageEvents {
  // An export that did not finish; `records` written before it stopped (0 for one record).
  static TallowmereEvent exportStopped(WholeExportStop reason, std::int64_t records);
};

}  // namespace tallowmere
