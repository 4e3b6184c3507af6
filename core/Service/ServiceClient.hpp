#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Account/KDFParameters.hpp"
#include "core/Account/KeyCopy.hpp"
#include "core/Account/SealedBytes.hpp"
#include "core/Diagnostics/CrashReport.hpp"
#include "core/Service/AccountDevice.hpp"
#include "core/Service/RecordingUploads.hpp"
#include "core/Service/ServiceApprovals.hpp"
#include "core/Service/ReportRecords.hpp"
#include "core/Service/ServiceError.hpp"
#include "core/Service/ServiceKeys.hpp"
#include "core/Service/ServiceReports.hpp"
#include "core/Service/ServiceSession.hpp"
#include "core/Service/ServiceShares.hpp"
#include "core/Service/ServiceSharing.hpp"
#include "core/Service/SyncObjects.hpp"
#include "packages/formats/JSONValue.hpp"

namespace tallowmere {

class TranscriptionTransport;

template <typename T>
using ServiceResult = std::expected<T, ServiceError>;
using ServiceDone = std::expected<void, ServiceError>;
using ServiceMoment = std::chrono::system_clock::time_point;

// The maker's web service: the one way every networked part of the program reaches it. Every call
// blocks its caller until answered (run it off the main thread), keeps no state, never retries and
// never refreshes a token; any number may be in flight at once. A token argument is the access
// token of a signed-in call.
//
// An operation an implementation does not carry answers `ServiceUnreachable` at once, as a
// program without a service does.
class ServiceClient {
 public:
  virtual ~ServiceClient() = default;

  // Sign-up, sign-in, refresh and sign-out.
  [[nodiscard]] virtual ServiceResult<base::UUID> signUpStart(const std::string& email);
  [[nodiscard]] virtual ServiceResult<base::UUID> signUpResend(const base::UUID& challengeID);
  [[nodiscard]] virtual ServiceResult<ServiceSession> signUpComplete(const SignUpRequest& request);
  [[nodiscard]] virtual ServiceResult<SignInParameters> signInParameters(const std::string& email);
  [[nodiscard]] virtual ServiceResult<SignedIn> signIn(const std::string& email, const base::Bytes& signInSecret,
                                                       const ServiceDevice& device);
  [[nodiscard]] virtual ServiceResult<ServiceSession> refresh(const std::string& refreshToken);
  [[nodiscard]] virtual ServiceDone signOut(const std::string& accessToken);

  // Keys, password, recovery and deletion.
  [[nodiscard]] virtual ServiceResult<ServiceKeys> keys(const std::string& accessToken);
  [[nodiscard]] virtual ServiceDone replacePassword(const std::string& accessToken, const NewPassword& password,
                                                    const std::optional<std::string>& recoveryToken,
                                                    const std::optional<base::Bytes>& currentSignInSecret);
  [[nodiscard]] virtual ServiceResult<RecoveryOpened> recoveryOpen(const std::string& email,
                                                                   const base::Bytes& recoverySecret);
  [[nodiscard]] virtual ServiceResult<ServiceSession> recoveryComplete(const std::string& recoveryToken,
                                                                       const NewPassword& password,
                                                                       const ServiceDevice& device);
  [[nodiscard]] virtual ServiceResult<base::UUID> passwordResetStart(const std::string& email);
  [[nodiscard]] virtual ServiceDone passwordResetComplete(const base::UUID& challengeID, const std::string& code,
                                                          const base::Bytes& signInSecret, const base::Bytes& salt,
                                                          const KDFParameters& kdf);
  [[nodiscard]] virtual ServiceDone deleteAccount(const std::string& accessToken,
                                                  const base::Bytes& currentSignInSecret,
                                                  const std::vector<AccountDeletionSeal>& accountSeals,
                                                  const std::optional<std::string>& sealedAt);
  [[nodiscard]] virtual ServiceDone proveCurrentPassword(const std::string& accessToken,
                                                         const base::Bytes& currentSignInSecret);
  [[nodiscard]] virtual ServiceResult<ServiceMoment> replaceRecoveryKey(const std::string& accessToken,
                                                                        const NewRecoveryKey& recoveryKey);
  [[nodiscard]] virtual ServiceDone storeRecoveryKeyCopy(const std::string& accessToken,
                                                         const SealedBytes& recoveryKeyCopy);

  // Account settings, events, diagnostics and configuration.
  [[nodiscard]] virtual ServiceResult<bool> usageReporting(const std::string& accessToken);
  [[nodiscard]] virtual ServiceResult<bool> setUsageReporting(const std::string& accessToken, bool on);
  [[nodiscard]] virtual ServiceResult<EventsAnswer> sendEvents(const std::optional<std::string>& accessToken,
                                                               const EventBatch& batch);
  [[nodiscard]] virtual ServiceResult<DiagnosticsAnswer> postDiagnostics(
      const CrashReport& report, const std::optional<std::string>& accessToken);
  [[nodiscard]] virtual ServiceResult<ConfigurationAnswer> configuration(
      const std::optional<std::string>& entityTag) = 0;

  // Synced objects, the change feed, tombstones and deletion seals.
  [[nodiscard]] virtual ServiceResult<StartedUpload> startUpload(const std::string& accessToken,
                                                                 const SyncUpload& upload);
  [[nodiscard]] virtual ServiceResult<std::int64_t> commitUpload(const std::string& accessToken,
                                                                 const base::UUID& uploadID);
  [[nodiscard]] virtual ServiceResult<std::int64_t> tombstone(const std::string& accessToken, SyncObjectKind kind,
                                                              const base::UUID& objectID, const base::UUID& recordID,
                                                              std::int64_t baseRevision, const std::string& deletedAt,
                                                              const std::optional<base::Bytes>& seal,
                                                              const std::vector<ShareDeletionSeal>& shareSeals);
  [[nodiscard]] virtual ServiceResult<std::int64_t> sealDeletion(const std::string& accessToken, SyncObjectKind kind,
                                                                 const base::UUID& objectID, const base::Bytes& seal,
                                                                 const std::string& deletedAt);
  [[nodiscard]] virtual ServiceResult<SyncObjectRow> object(const std::string& accessToken, SyncObjectKind kind,
                                                            const base::UUID& objectID);
  [[nodiscard]] virtual ServiceResult<SyncChangesPage> changes(const std::string& accessToken, std::int64_t after,
                                                               std::int64_t limit);
  // To a signed storage address: no header of ours, the address alone authorises it.
  [[nodiscard]] virtual ServiceDone putObject(const base::Bytes& bytes, const std::string& url);
  // None when the storage turns the address down (expired, unknown).
  [[nodiscard]] virtual ServiceResult<std::optional<base::Bytes>> getObject(const std::string& url);
  // As above, and none once the body grows past `mostBytes`. This default reads the whole body
  // first; a client over the network stops reading at the limit.
  [[nodiscard]] virtual ServiceResult<std::optional<base::Bytes>> getObjectUpTo(const std::string& url,
                                                                                std::int64_t mostBytes);

  // Shares: the parts' addresses to put to, one per request part, in the service's order.
  [[nodiscard]] virtual ServiceResult<std::vector<SharePartAddress>> createShare(const std::string& accessToken,
                                                                                 const ShareRequest& request);
  [[nodiscard]] virtual ServiceDone commitShare(const std::string& accessToken, const base::UUID& id);
  [[nodiscard]] virtual ServiceResult<AccountShares> shares(const std::string& accessToken);
  [[nodiscard]] virtual ServiceDone withdrawShare(const std::string& accessToken, const base::UUID& id,
                                                  bool keepMine, const std::vector<ShareDeletionSeal>& shareSeals);
  // The moment of the claim.
  [[nodiscard]] virtual ServiceResult<ShareMoment> claimShare(const std::string& accessToken, const base::UUID& id,
                                                              const base::UUID& recordID, ShareAnswerWord answer,
                                                              const std::optional<base::Bytes>& receipt,
                                                              const base::Bytes& claimToken,
                                                              const std::optional<base::Bytes>& agreeProof);
  [[nodiscard]] virtual ServiceResult<std::vector<IncomingShare>> incomingShares(const std::string& accessToken);
  // A share by its id alone, without a sign-in.
  [[nodiscard]] virtual ServiceResult<ShareOpenedAnswer> share(const base::UUID& id);

  // Recording files in parts.
  [[nodiscard]] virtual ServiceResult<base::UUID> startRecordingUpload(const std::string& accessToken,
                                                                       const RecordingUpload& upload);
  [[nodiscard]] virtual ServiceResult<std::vector<UploadPartAddress>> partAddresses(const std::string& accessToken,
                                                                                    const base::UUID& uploadID,
                                                                                    std::int64_t from, std::int64_t to);
  [[nodiscard]] virtual ServiceResult<std::vector<UploadedPart>> uploadedParts(const std::string& accessToken,
                                                                               const base::UUID& uploadID);
  [[nodiscard]] virtual ServiceDone putPart(const base::Bytes& bytes, const std::string& url);
  [[nodiscard]] virtual ServiceDone abortUpload(const std::string& accessToken, const base::UUID& uploadID);
  // Exactly the range's bytes, or none (the storage refused or sent another length).
  [[nodiscard]] virtual ServiceResult<std::optional<base::Bytes>> getRange(const std::string& url, ByteRange range);

  // Every-meeting agreements, the account's terms and the sealed partners file.
  [[nodiscard]] virtual ServiceResult<std::vector<SharingAgreement>> sharing(const std::string& accessToken);
  // `askedAt` goes exactly as given: the text the ask proof covers.
  [[nodiscard]] virtual ServiceResult<SharingAgreement> askSharing(const std::string& accessToken,
                                                                   const base::UUID& accountID, const base::UUID& id,
                                                                   const base::Bytes& askProof,
                                                                   const std::string& askedAt);
  // The seal goes only with a stop that deletes what was shared.
  [[nodiscard]] virtual ServiceResult<SharingAgreement> changeSharing(const std::string& accessToken,
                                                                      const base::UUID& id,
                                                                      const SharingChange& change,
                                                                      const std::optional<MomentSeal>& agreementSeal);
  [[nodiscard]] virtual ServiceResult<AccountTerms> accountTerms(const std::string& accessToken);
  [[nodiscard]] virtual ServiceResult<PartnersRow> partners(const std::string& accessToken);
  // The revision the service holds afterwards; refused unless `baseRevision` is its current one.
  [[nodiscard]] virtual ServiceResult<std::int64_t> writePartners(const std::string& accessToken,
                                                                  const SealedBytes& sealed,
                                                                  std::int64_t baseRevision);

  // Problem reports.
  [[nodiscard]] virtual ServiceResult<ReportCreated> createReport(const std::string& accessToken,
                                                                  const ReportRequest& request);
  [[nodiscard]] virtual ServiceDone completeReportAttachment(const std::string& accessToken,
                                                             const base::UUID& reportID,
                                                             const base::UUID& attachmentID);
  // "attached" with a text (an empty one too), "unavailable" without one.
  [[nodiscard]] virtual ServiceDone putReportTranscript(const std::string& accessToken, const base::UUID& reportID,
                                                        const std::optional<std::string>& text);
  // To the storage address the creation answer named, with its headers and no header of ours.
  [[nodiscard]] virtual ServiceDone putReportAttachment(const base::Bytes& bytes, const ReportCreated::Upload& upload);
  // The newest page, or the page of reports created before `before`.
  [[nodiscard]] virtual ServiceResult<ReportList> reports(const std::string& accessToken,
                                                          const std::optional<ReportMoment>& before);
  [[nodiscard]] virtual ServiceResult<ReportDetail> report(const std::string& accessToken, const base::UUID& id);
  // The messages older than the message `before`.
  [[nodiscard]] virtual ServiceResult<ReportMessagesPage> reportMessages(const std::string& accessToken,
                                                                         const base::UUID& id,
                                                                         const base::UUID& before);
  [[nodiscard]] virtual ServiceResult<ReportMessage> addReportMessage(const std::string& accessToken,
                                                                      const base::UUID& id,
                                                                      const base::UUID& clientID,
                                                                      const std::string& body);
  [[nodiscard]] virtual ServiceDone markReportSeen(const std::string& accessToken, const base::UUID& id);
  [[nodiscard]] virtual ServiceDone withdrawReport(const std::string& accessToken, const base::UUID& id);
  [[nodiscard]] virtual ServiceResult<std::vector<UnseenReport>> unseenReports(const std::string& accessToken);
  // A plain read of an attachment's storage address, no header of ours. None when the storage turns
  // it down, and none when the body grows past `mostBytes` (the size the page declared).
  [[nodiscard]] virtual ServiceResult<std::optional<base::Bytes>> reportAttachment(const std::string& url,
                                                                                   std::int64_t mostBytes);
  [[nodiscard]] virtual ServiceResult<bool> reportEmails(const std::string& accessToken);
  // The preference the service holds afterwards, which may differ from the one asked for.
  [[nodiscard]] virtual ServiceResult<bool> setReportEmails(const std::string& accessToken, bool on);

  // Device approval. The new computer calls with no credential (start, request) and then with its
  // request token; a signed-in computer calls with its access token. `approval` and `endApproval`
  // take either. `pendingApprovals` may be held open up to `wait` seconds (0 to 25) while none waits.
  [[nodiscard]] virtual ServiceResult<base::UUID> approvalStart(const std::string& email);
  [[nodiscard]] virtual ServiceResult<ApprovalTicket> requestApproval(const base::UUID& challengeID,
                                                                      const std::string& code,
                                                                      const ServiceDevice& device,
                                                                      const base::Bytes& srpA,
                                                                      const base::Bytes& publicKey);
  [[nodiscard]] virtual ServiceResult<std::vector<PendingApproval>> pendingApprovals(const std::string& accessToken,
                                                                                     std::int64_t wait);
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

  // Transcription through the service.
  [[nodiscard]] virtual ServiceResult<TranscriptionAllowanceAnswer> transcriptionAllowance(
      const std::string& accessToken) = 0;
  // The address the transcription route is built on; none without a configured service.
  virtual std::optional<std::string> transcriptionBaseURL() const = 0;
  // The service's own transport for transcription requests; only the in-memory double has one.
  virtual std::shared_ptr<TranscriptionTransport> transcriptionTransport() const { return nullptr; }

  // Short forms.
  [[nodiscard]] ServiceResult<std::int64_t> tombstone(const std::string& accessToken, SyncObjectKind kind,
                                                      const base::UUID& objectID, const base::UUID& recordID,
                                                      std::int64_t baseRevision, const std::string& deletedAt) {
    return tombstone(accessToken, kind, objectID, recordID, baseRevision, deletedAt, std::nullopt, {});
  }
  [[nodiscard]] ServiceDone deleteAccount(const std::string& accessToken, const base::Bytes& currentSignInSecret) {
    return deleteAccount(accessToken, currentSignInSecret, {}, std::nullopt);
  }
  [[nodiscard]] ServiceDone withdrawShare(const std::string& accessToken, const base::UUID& id, bool keepMine) {
    return withdrawShare(accessToken, id, keepMine, {});
  }
  [[nodiscard]] ServiceResult<SharingAgreement> changeSharing(const std::string& accessToken, const base::UUID& id,
                                                              const SharingChange& change) {
    return changeSharing(accessToken, id, change, std::nullopt);
  }
};

// The client of a program without a configured service: every call fails as unreachable at once,
// and nothing is ever sent.
class NoService final : public ServiceClient {
 public:
  [[nodiscard]] ServiceResult<ConfigurationAnswer> configuration(const std::optional<std::string>&) override;
  [[nodiscard]] ServiceResult<TranscriptionAllowanceAnswer> transcriptionAllowance(const std::string&) override;
  std::optional<std::string> transcriptionBaseURL() const override { return std::nullopt; }
};

}  // namespace tallowmere
