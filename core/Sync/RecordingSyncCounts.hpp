#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/Store/Sync/RecordingFileRow.hpp"

namespace tallowmere {

// How the recording-file rows stand, by the kind's path word ("audio", "screen", "camera"); a kind
// with no row has no key. Deleted rows are never counted.
struct RecordingSyncCounts {
  std::map<std::string, std::int64_t> sentByKind{};
  std::map<std::string, std::int64_t> waitingByKind{};  // waiting or sending
  std::map<std::string, std::int64_t> failedByKind{};   // failed files of this computer only
  std::int64_t downloads = 0;
  std::int64_t downloadedBytes = 0;

  static RecordingSyncCounts of(const std::vector<RecordingFileRow>& rows);

  bool operator==(const RecordingSyncCounts&) const = default;
};

}  // namespace tallowmere
