/*
 * Sums the rows up in one walk, each adding to at most one tally, picked by its state.
 */
#include "core/Sync/RecordingSyncCounts.hpp"

namespace tallowmere {

RecordingSyncCounts RecordingSyncCounts::of(const std::vector<RecordingFileRow>& rows) {
  RecordingSyncCounts counts;
  for (const auto& row : rows) {
    if (row.isDeleted) continue;
    const std::string kind(base::toText(row.kind));
    switch (row.state) {
      case RecordingFileState::waiting:
      case RecordingFileState::sending:
        ++counts.waitingByKind[kind];
        break;
      case RecordingFileState::sent:
        ++counts.sentByKind[kind];
        break;
      case RecordingFileState::downloaded:
        ++counts.downloads;
        // Two downloaded rows of 10 and 20 bytes give 2 downloads and 30 bytes.
        counts.downloadedBytes += row.size;
        break;
      case RecordingFileState::failed:
        // A failed row that is not this computer's own counts nowhere.
        if (row.isOwn()) ++counts.failedByKind[kind];
        break;
      default:
        break;
    }
  }
  return counts;
}

}  // namespace tallowmere
