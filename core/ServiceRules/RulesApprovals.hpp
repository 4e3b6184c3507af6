#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/Bytes.hpp"
#include "core/Service/ApprovalService.hpp"
#include "core/ServiceRules/ApprovalDeskHost.hpp"
#include "core/ServiceRules/RulesHolds.hpp"
#include "core/ServiceRules/RulesPart.hpp"

namespace tallowmere {

// Device approval as tests drive and inspect it: the scripted approving device, the not-me
// notices, the bytes each approval keeps and the hand-overs made.
class RulesApprovals final : public RulesPart, public ApprovalService {
 public:
  RulesApprovals(RulesGate& gate, ApprovalDeskHost& host, RulesHolds& holds)
      : RulesPart(gate), host_(host), holds_(holds) {}

  // The service's calls: device approval relayed between computers, the account's devices and the web hand-over.
  ServiceResult<base::UUID> approvalStart(const std::string& email) override;
  ServiceResult<ApprovalTicket> requestApproval(const base::UUID& challengeID, const std::string& code,
                                                const ServiceDevice& device, const base::Bytes& srpA,
                                                const base::Bytes& publicKey) override;
  ServiceResult<std::vector<PendingApproval>> pendingApprovals(const std::string& accessToken, std::int64_t wait,
                                                               std::stop_token stop = {}) override;
  ServiceResult<ApprovalStatus> approval(const base::UUID& id, const std::string& token) override;
  ServiceDone offerApproval(const std::string& accessToken, const base::UUID& id, const ApprovalOffer& offer) override;
  ServiceDone proveApproval(const std::string& requestToken, const base::UUID& id, const base::Bytes& srpM1) override;
  ServiceResult<std::int64_t> wrongApprovalCode(const std::string& accessToken, const base::UUID& id) override;
  ServiceDone retryApproval(const std::string& requestToken, const base::UUID& id, const base::Bytes& srpA) override;
  ServiceDone approve(const std::string& accessToken, const base::UUID& id, const ApprovalGrant& grant) override;
  ServiceDone endApproval(const std::string& token, const base::UUID& id, ApprovalEndReason reason) override;
  ServiceResult<std::vector<AccountDevice>> devices(const std::string& accessToken) override;
  ServiceDone signOutDevice(const std::string& accessToken, const base::UUID& deviceID) override;
  ServiceResult<std::string> makeHandover(const std::string& accessToken, const base::Bytes& sealedAccountKey,
                                          const base::Bytes& nonce, const std::optional<base::UUID>& recordID) override;

  // Approval and hand-over inspection. Every not-me notice recorded, oldest first; per approval
  // the bytes it keeps (token digest, A, public key, offer, M1, grant, whichever are there); the
  // hand-overs made, by their code's `tokenDigest`.
  std::vector<RulesNotice> noticesSent() const;
  std::vector<base::Bytes> approvalBytes() const;
  std::map<std::string, RulesHandover> handovers() const;

 private:
  // A step of the computer that asked for the approval, with its request token: logged as a POST to
  // the approval's `route` with `body`, refused unless the approval is in the state `from`, then
  // `step` moves it on under the double's lock.
  ServiceDone requesterStep(const std::string& requestToken, const base::UUID& id, std::string_view route,
                            const marlowgate::JSONObject& body, ApprovalState from,
                            const std::function<void(RulesApproval&)>& step);
  // A step of a signed-in computer of the approval's account, with its access token: logged as a POST
  // to the approval's `route` with `body`, failed when a test scripted `call` to fail, refused unless
  // the caller may approve it; `step` is then given the approval and the approving device, under the
  // double's lock.
  template <typename T>
  ServiceResult<T> approverStep(const std::string& accessToken, const base::UUID& id, std::string_view route,
                                const std::optional<marlowgate::JSONObject>& body, const std::string& call,
                                const std::function<ServiceResult<T>(RulesApproval&, const base::UUID&)>& step);

  ApprovalDeskHost& host_;
  RulesHolds& holds_;
};

}  // namespace tallowmere
