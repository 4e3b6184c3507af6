#pragma once

#include <vector>

#include "core/Service/ServiceShares.hpp"
#include "core/Shares/ShareRefusal.hpp"
#include "core/Shares/SharesPassOutcome.hpp"
#include "core/Shares/SharesPassRun.hpp"

namespace tallowmere {

class ShareKeyPair;
struct PartnersFile;

// The last step of every pass while record sync is on: the standing shares partners addressed to
// this account become records of this account. First it retires what earlier passes left with
// nothing behind it (a claim never answered for a share no longer offered, a record received
// every meeting whose share neither is offered nor stands claimed into it); then, share by share
// in the service's order, it checks the sender is pinned and every-meeting sharing with it is on
// here, opens the key, seals a receipt, and either answers the claim again for the record already
// made or fetches, opens, checks the copy's sender against the pin and claims a new record as
// this account's own (`ClaimedShareWriter`).
//
// A copy refused for naming another sender than the pin is remembered by the share as listed and
// the pin (`RefusedCopy`): while both stay the same, later passes log the refusal again without
// fetching the parts.
//
// A share that fails is logged under a "share." code and tried again next pass; only a service
// that gives no answer (unreachable, bad answer) ends the step early, and so does a failure of
// the reads before the first share.
class IncomingShareClaims {
 public:
  explicit IncomingShareClaims(SharesPassRun& run) : run_(run) {}

  [[nodiscard]] SharesDone claimIncoming(SharesPassOutcome& outcome);

 private:
  [[nodiscard]] SharesDone retireUnbacked(const std::vector<IncomingShare>& incoming);
  // Drops the remembered refusals of shares no longer offered.
  void forgetRefusedCopies(const std::vector<IncomingShare>& incoming);
  [[nodiscard]] SharesDone claimOne(const IncomingShare& share, const ShareKeyPair& pair, const PartnersFile& partners,
                                    SharesPassOutcome& outcome);

  SharesPassRun& run_;
};

}  // namespace tallowmere
