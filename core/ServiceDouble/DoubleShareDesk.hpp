#pragma once

#include <cstdint>
#include <vector>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/ServiceDouble/DoublePart.hpp"

namespace tallowmere {

// Shares and agreements as tests plant and inspect them.
class DoubleShareDesk final : public DoublePart {
 public:
  using DoublePart::DoublePart;

  // Shares, for tests: a claim that lands on the claimer's next read of its shares; a claimed
  // standing share planted as it stands; the opens of links logged; the bytes of stored parts.
  void landClaimAfterNextRead(const base::UUID& shareID, const base::UUID& accountID, const base::UUID& recordID);
  void scriptClaimedStandingShare(const base::UUID& from, const base::UUID& to, const base::UUID& shareID,
                                  const base::UUID& claimedRecordID);
  std::int64_t shareOpens() const;
  std::vector<base::Bytes> sharePartBytes() const;
  // Agreements, for tests: plants one between the two accounts in any state, over the pair's
  // agreement (which keeps its id, its accounts' order and its stop seal) or as a new one with a
  // fresh id; answers its id. No request is logged and no knob acts.
  base::UUID scriptAgreement(const ScriptedAgreement& planted);
};

}  // namespace tallowmere
