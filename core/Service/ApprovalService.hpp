#pragma once

#include <cstdint>
#include <optional>
#include <stop_token>
#include <string>
#include <vector>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Service/AccountDevice.hpp"
#include "core/Service/ServiceApprovals.hpp"
#include "core/Service/ServicePart.hpp"
#include "core/Service/ServiceResult.hpp"
#include "core/Service/ServiceSession.hpp"

namespace tallowmere {

// A new computer's approval by a signed-in one, the account's devices, and the web application's
// hand-over.
// Every call keeps `ServicePart`'s rules.
class ApprovalService : public ServicePart {
 public:
  // Device approval. The new computer calls with no credential (start, request) and then with its
  // request token; a signed-in computer calls with its access token. `approval` and `endApproval`
  // take either. `pendingApprovals` may be held open up to `wait` seconds (0 to 25) while none waits;
  // `stop` ends the hold at once, as unreachable.
  [[nodiscard]] virtual ServiceResult<base::UUID> approvalStart(const std::string& email);
  [[nodiscard]] virtual ServiceResult<ApprovalTicket> requestApproval(const base::UUID& challengeID,
                                                                      const std::string& code,
                                                                      const ServiceDevice& device,
                                                                      const base::Bytes& srpA,
                                                                      const base::Bytes& publicKey);
  [[nodiscard]] virtual ServiceResult<std::vector<PendingApproval>> pendingApprovals(const std::string& accessToken,
                                                                                     std::int64_t wait,
                                                                                     std::stop_token stop = {});
  [[nodiscard]] virtual ServiceResult<ApprovalStatus> approval(const base::UUID& id, const std::string& token);
  [[nodiscard]] virtual ServiceDone offerApproval(const std::string& accessToken, const base::UUID& id,
                                                  const ApprovalOffer& offer);
  [[nodiscard]] virtual ServiceDone proveApproval(const std::string& requestToken, const base::UUID& id,
                                                  const base::Bytes& srpM1);
  // The wrong codes the service has counted for the approval now.
  [[nodiscard]] virtual ServiceResult<std::int64_t> wrongApprovalCode(const std::string& accessToken,
                                                                      const base::UUID& id);
  [[nodiscard]] virtual ServiceDone retryApproval(const std::string& requestToken, const base::UUID& id,
                                                  const base::Bytes& srpA);
  [[nodiscard]] virtual ServiceDone approve(const std::string& accessToken, const base::UUID& id,
                                            const ApprovalGrant& grant);
  [[nodiscard]] virtual ServiceDone endApproval(const std::string& token, const base::UUID& id,
                                                ApprovalEndReason reason);

  // The account's devices and the web application's hand-over.
  [[nodiscard]] virtual ServiceResult<std::vector<AccountDevice>> devices(const std::string& accessToken);
  [[nodiscard]] virtual ServiceDone signOutDevice(const std::string& accessToken, const base::UUID& deviceID);
  // The account key sealed for the web (ciphertext and tag, 48 bytes; nonce 12): the code to open it with.
  [[nodiscard]] virtual ServiceResult<std::string> makeHandover(const std::string& accessToken,
                                                                const base::Bytes& sealedAccountKey,
                                                                const base::Bytes& nonce,
                                                                const std::optional<base::UUID>& recordID);
};

}  // namespace tallowmere
