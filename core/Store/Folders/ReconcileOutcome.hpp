#pragma once

#include <cstdint>

namespace tallowmere {

// What one run of the reconciler did to the store's rows.
struct ReconcileOutcome {
  std::int64_t adopted = 0;
  std::int64_t markedMissing = 0;
  std::int64_t foundAgain = 0;
  std::int64_t revived = 0;
  std::int64_t refreshed = 0;
  // Rows of unchanged folders found elsewhere (a data folder copied or moved), given the new place.
  std::int64_t moved = 0;
  std::int64_t duplicates = 0;
  std::int64_t discardedRemoved = 0;
  std::int64_t peopleMade = 0;
  bool isMigration = false;
  std::int64_t toIndex = 0;
  bool failed = false;
  // Ended between two batches because the program quits (failed too: the run did not finish).
  bool stopped = false;
  std::int64_t skippedHeld = 0;
  std::int64_t skippedStale = 0;
  // The present live records whose transcript waits for its voices to be named, after the run:
  // the whole library's count, which a scan that passes over unchanged folders cannot give.
  std::int64_t held = 0;
  bool operator==(const ReconcileOutcome&) const = default;
};

}  // namespace tallowmere
