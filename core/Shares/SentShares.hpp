#pragma once

#include "core/Service/ServiceShares.hpp"
#include "core/Shares/ShareRefusal.hpp"
#include "core/Shares/SharesPassOutcome.hpp"
#include "core/Shares/SharesPassRun.hpp"
#include "core/Store/Shares/ShareRow.hpp"

namespace tallowmere {

// The third step of every pass: one read of every share this account sent or claimed, brought
// into the store. A sent share's row follows the service (sent once the service holds it
// committed, claimed with its claimer and moment, withdrawn, deleted by the other side); a share
// withdrawn here that the service still offers is withdrawn there; claimers are pinned from their
// receipts; the application is told which received record came from which account; and the other
// side's deletions go to `deleteHere` in one batch. Keeps nothing between passes.
class SentShares {
 public:
  explicit SentShares(SharesPassRun& run) : run_(run) {}

  [[nodiscard]] SharesDone readShares(SharesPassOutcome& outcome);

 private:
  // The row's state as the service's state of the share moves it; withdraws the share on the
  // service when it is withdrawn here and still offered there.
  [[nodiscard]] SharesDone follow(const SentShare& share, ShareRow& row);

  SharesPassRun& run_;
};

}  // namespace tallowmere
