#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Service/ServiceClient.hpp"
#include "core/ServiceRules/RulesDataRecords.hpp"

namespace tallowmere {

// What the shares desk (`RulesShareDesk`) is lent besides the gate: the data tables, where
// storage addresses begin, and the steps shares and every-meeting agreements share with account
// deletion. Everything with the gate's lock held.
class ShareDeskHost {
 public:
  virtual RulesDataTables& dataTables() = 0;
  virtual const std::string& storageBase() const = 0;
  // One agreement as the viewing account sees it.
  virtual SharingAgreement agreementView(const RulesAgreement& agreement, const base::UUID& viewer) const = 0;
  // What a stop does to the pair's standing shares.
  virtual void stopShares(const RulesAgreement& agreement, const base::UUID& caller, bool deleteShared,
                          const std::optional<MomentSeal>& seal) = 0;
  // Read addresses of every part of the share, in name order.
  virtual std::vector<SharePartAddress> shareReadAddresses(const RulesShare& share) = 0;
  // A claimer's answer to a link's every-meeting ask, on the pair's agreement.
  virtual void answerAsk(const base::UUID& sender, const base::UUID& claimant, bool agree,
                         const std::optional<base::Bytes>& agreeProof, const base::UUID& shareID) = 0;

 protected:
  ~ShareDeskHost() = default;
};

}  // namespace tallowmere
