// The export counters of the diagnostics, raised by the library's exports.
#include "core/App/AppModel.hpp"

namespace tallowmere {

void AppModel::countExportWritten(bool withRecording) {
  ++state_.exportsCompleted;
  if (withRecording) ++state_.recordingsIncluded;
  changed();
}

void AppModel::countExportFailed() {
  ++state_.exportsFailed;
  changed();
}

void AppModel::countWholeExport(std::optional<std::int64_t> recordsWritten, bool stopped) {
  if (recordsWritten) state_.lastWholeExportRecords = recordsWritten;
  if (stopped) ++state_.wholeExportsStopped;
  changed();
}

}  // namespace tallowmere
