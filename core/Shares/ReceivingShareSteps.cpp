/*
 * Each step builds its worker on the pass's run, calls it once and hands back its result, so no
 * worker outlives the call.
 */
#include "core/Shares/ReceivingShareSteps.hpp"

#include "core/Shares/IncomingShareClaims.hpp"
#include "core/Shares/SentShares.hpp"

namespace tallowmere {

SharesDone ReceivingShareSteps::readShares(SharesPassRun& run, SharesPassOutcome& outcome) {
  return SentShares(run).readShares(outcome);
}

SharesDone ReceivingShareSteps::claimIncoming(SharesPassRun& run, SharesPassOutcome& outcome) {
  return IncomingShareClaims(run).claimIncoming(outcome);
}

}  // namespace tallowmere
