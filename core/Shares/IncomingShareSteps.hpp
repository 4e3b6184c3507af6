#pragma once

#include <memory>

#include "core/Shares/ShareRefusal.hpp"
#include "core/Shares/SharesPassOutcome.hpp"

namespace tallowmere {

class SharesPassRun;

// The receiving steps of every pass: reading what the service knows of this account's shares
// (third step) and claiming the standing shares addressed to it (last step). Both are called on
// the pass's driving thread, never on its queue, and do their work through `run`, one operation
// at a time. A failure is the step's; the pass runs its later steps all the same.
class IncomingShareSteps {
 public:
  virtual ~IncomingShareSteps() = default;
  // Reads the sent and claimed shares into the store, withdraws again on the service what is
  // withdrawn here, pins partners from receipts, hands the claims to `claimsRead`, and ends with
  // one `run.deleteHere` of the other side's deletions. Adds to `claimed`, `pinned`.
  virtual SharesDone readShares(SharesPassRun& run, SharesPassOutcome& outcome) = 0;
  // Claims the incoming standing shares while record sync is on. Adds to `received`.
  virtual SharesDone claimIncoming(SharesPassRun& run, SharesPassOutcome& outcome) = 0;
};

// The receiving steps while this program has none: both do nothing and report success, so a pass
// sends, passes deletions on and mirrors agreements, and receives nothing.
class NoIncomingShareSteps final : public IncomingShareSteps {
 public:
  SharesDone readShares(SharesPassRun&, SharesPassOutcome&) override { return {}; }
  SharesDone claimIncoming(SharesPassRun&, SharesPassOutcome&) override { return {}; }
};

// The steps every new pass gets.
std::unique_ptr<IncomingShareSteps> makeIncomingShareSteps();

}  // namespace tallowmere
