#pragma once

#include "core/Shares/IncomingShareSteps.hpp"

namespace tallowmere {

// The receiving steps as every pass runs them: `SentShares` reads the shares, and
// `IncomingShareClaims` claims the incoming ones. They keep nothing of their own; the claims
// left without an answer live on the pass.
class ReceivingShareSteps final : public IncomingShareSteps {
 public:
  SharesDone readShares(SharesPassRun& run, SharesPassOutcome& outcome) override;
  SharesDone claimIncoming(SharesPassRun& run, SharesPassOutcome& outcome) override;
};

}  // namespace tallowmere
