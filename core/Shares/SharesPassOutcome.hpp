#pragma once

#include <cstdint>

namespace tallowmere {

// The counts of one pass; every step adds to the one outcome of its pass.
struct SharesPassOutcome {
  std::int64_t sent = 0;            // shares sealed, uploaded and committed
  std::int64_t claimed = 0;         // sent shares the service lists as claimed
  std::int64_t deletedHere = 0;     // claimed shares of records deleted here, tombstoned for the partner
  std::int64_t deletedForBoth = 0;  // a partner's proved deletions carried out here
  std::int64_t refused = 0;         // shares the service or this side refused to send
  std::int64_t withdrawn = 0;       // shares withdrawn by the pass
  std::int64_t pinned = 0;          // partners pinned from receipts
  std::int64_t received = 0;        // incoming shares claimed into this library
  bool operator==(const SharesPassOutcome&) const = default;
};

}  // namespace tallowmere
