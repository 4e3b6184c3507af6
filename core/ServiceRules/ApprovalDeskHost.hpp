#pragma once

#include <optional>
#include <string>

#include "base/UUID.hpp"
#include "core/Service/ServiceClient.hpp"
#include "core/ServiceRules/RulesGate.hpp"
#include "core/ServiceRules/RulesState.hpp"

namespace tallowmere {

// What the approvals desk (`RulesApprovals`) is lent besides the gate and the holds: the account
// tables and device approval's shared checks, the scripted approver's turns and the notices.
class ApprovalDeskHost {
 public:
  // The tables; with the gate's lock held.
  virtual RulesTables& accountTables() = 0;
  virtual const RulesAccount* accountAt(const std::string& email) const = 0;
  virtual void tellCodeSent(const RulesSentCode& sent) = 0;
  // With the lock held: the approval under the id, ended as expired first when its time is up; the
  // caller as an approving computer of the approval's account (and its bound approver, once there
  // is one); a scripted outage of an approving call.
  virtual ServiceResult<RulesApproval*> lockedApproval(const base::UUID& id) = 0;
  virtual ServiceResult<RulesGate::Caller> approverSession(const RulesApproval& approval,
                                                           const std::string& accessToken) = 0;
  virtual ServiceDone failIfScripted(const std::string& call) = 0;
  // The scripted approver's turns: an offer on a waiting request, a verdict on a proof.
  virtual void scriptOffer(const base::UUID& id) = 0;
  virtual void scriptCheck(const base::UUID& id) = 0;
  // Records a not-me notice for the approval's account; the address to tell `noticeSent` of.
  virtual std::optional<RulesNotice> noteNotMe(const RulesApproval& approval) = 0;
  virtual void tellNoticeSent(const std::optional<RulesNotice>& notice) = 0;

 protected:
  ~ApprovalDeskHost() = default;
};

}  // namespace tallowmere
