/*
 * Puts ApprovalService on top of HTTPS. The object holds nothing but a reference to the shared
 * request step, so it remembers no approval between calls: the caller carries the ids and tokens
 * from one call to the next. The device and hand-over calls hand their method, path, token and
 * answer reader to that step and return its result or its error unchanged.
 */
#pragma once

#include "core/Service/ApprovalService.hpp"
#include "core/Service/HttpsRequests.hpp"

namespace tallowmere {

// The HTTPS calls of device approval, the account's devices and the web hand-over, one request each through the
// client's shared request step.
class HttpsApprovalCalls final : public ApprovalService {
 public:
  explicit HttpsApprovalCalls(HttpsRequests& https) : https_(https) {}

  ServiceResult<base::UUID> approvalStart(const std::string& email) override;
  ServiceResult<ApprovalTicket> requestApproval(const base::UUID& challengeID, const std::string& code,
                                                const ServiceDevice& device, const base::Bytes& srpA,
                                                const base::Bytes& publicKey) override;
  // The default stop is an empty token that can never fire. Default arguments follow the static
  // type, so this one applies only to calls made through HttpsApprovalCalls itself.
  ServiceResult<std::vector<PendingApproval>> pendingApprovals(const std::string& accessToken, std::int64_t wait,
                                                               std::stop_token stop = {}) override;
  ServiceResult<ApprovalStatus> approval(const base::UUID& id, const std::string& token) override;
  ServiceDone offerApproval(const std::string& accessToken, const base::UUID& id, const ApprovalOffer& offer) override;
  // Takes a request token where offerApproval and approve take an access token; both are plain
  // strings, so the compiler cannot catch a mix-up.
  ServiceDone proveApproval(const std::string& requestToken, const base::UUID& id, const base::Bytes& srpM1) override;
  ServiceResult<std::int64_t> wrongApprovalCode(const std::string& accessToken, const base::UUID& id) override;
  ServiceDone retryApproval(const std::string& requestToken, const base::UUID& id, const base::Bytes& srpA) override;
  ServiceDone approve(const std::string& accessToken, const base::UUID& id, const ApprovalGrant& grant) override;
  ServiceDone endApproval(const std::string& token, const base::UUID& id, ApprovalEndReason reason) override;
  ServiceResult<std::vector<AccountDevice>> devices(const std::string& accessToken) override;
  ServiceDone signOutDevice(const std::string& accessToken, const base::UUID& deviceID) override;
  ServiceResult<std::string> makeHandover(const std::string& accessToken, const base::Bytes& sealedAccountKey,
                                          const base::Bytes& nonce, const std::optional<base::UUID>& recordID) override;

 private:
  // Borrowed, not owned: it must outlive this object.
  HttpsRequests& https_;
};

}  // namespace tallowmere
