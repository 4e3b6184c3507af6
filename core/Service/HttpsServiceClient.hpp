#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "core/Service/ServiceClient.hpp"
#include "core/Service/ServiceEnvironment.hpp"
#include "core/Service/ServiceTransport.hpp"

namespace tallowmere {

// The maker's service over HTTPS. Each operation is one request through the transport: the path
// under the service's address, the client header, a bearer token only when the call has one, a
// JSON body with its content type only when the call has one, and no other header of ours. Signed
// storage addresses get no header of ours at all. Keeps no state; any number of calls at once.
// Nothing is logged here: bodies carry sign-in secrets.
class HttpsServiceClient final : public ServiceClient {
 public:
  // The client header reads "linux/<version>/<build>". `transcription`: the transport of the
  // transcription route at this client's address, where it must trust what this client's own
  // transport trusts (a double's certificate); none: the program's usual transport carries it.
  HttpsServiceClient(ServiceEnvironment environment, const std::string& appVersion, const std::string& build,
                     std::shared_ptr<ServiceTransport> transport,
                     std::shared_ptr<TranscriptionTransport> transcription = nullptr);

  const ServiceEnvironment& environment() const { return environment_; }
  const std::string& clientName() const { return clientName_; }

  using ServiceClient::deleteAccount;
  using ServiceClient::changeSharing;
  using ServiceClient::tombstone;
  using ServiceClient::withdrawShare;

  ServiceResult<base::UUID> signUpStart(const std::string& email) override;
  ServiceResult<base::UUID> signUpResend(const base::UUID& challengeID) override;
  ServiceResult<ServiceSession> signUpComplete(const SignUpRequest& request) override;
  ServiceResult<SignInParameters> signInParameters(const std::string& email) override;
  ServiceResult<SignedIn> signIn(const std::string& email, const base::Bytes& signInSecret,
                                 const ServiceDevice& device) override;
  ServiceResult<ServiceSession> refresh(const std::string& refreshToken) override;
  ServiceDone signOut(const std::string& accessToken) override;

  ServiceResult<ServiceKeys> keys(const std::string& accessToken) override;
  ServiceDone replacePassword(const std::string& accessToken, const NewPassword& password,
                              const std::optional<std::string>& recoveryToken,
                              const std::optional<base::Bytes>& currentSignInSecret) override;
  ServiceResult<RecoveryOpened> recoveryOpen(const std::string& email, const base::Bytes& recoverySecret) override;
  ServiceResult<ServiceSession> recoveryComplete(const std::string& recoveryToken, const NewPassword& password,
                                                 const ServiceDevice& device) override;
  ServiceResult<base::UUID> passwordResetStart(const std::string& email) override;
  ServiceDone passwordResetComplete(const base::UUID& challengeID, const std::string& code,
                                    const base::Bytes& signInSecret, const base::Bytes& salt,
                                    const KDFParameters& kdf) override;
  ServiceDone deleteAccount(const std::string& accessToken, const base::Bytes& currentSignInSecret,
                            const std::vector<AccountDeletionSeal>& accountSeals,
                            const std::optional<std::string>& sealedAt) override;
  ServiceDone proveCurrentPassword(const std::string& accessToken, const base::Bytes& currentSignInSecret) override;
  ServiceResult<ServiceMoment> replaceRecoveryKey(const std::string& accessToken,
                                                  const NewRecoveryKey& recoveryKey) override;
  ServiceDone storeRecoveryKeyCopy(const std::string& accessToken, const SealedBytes& recoveryKeyCopy) override;

  ServiceResult<bool> usageReporting(const std::string& accessToken) override;
  ServiceResult<bool> setUsageReporting(const std::string& accessToken, bool on) override;
  ServiceResult<EventsAnswer> sendEvents(const std::optional<std::string>& accessToken,
                                         const EventBatch& batch) override;
  ServiceResult<DiagnosticsAnswer> postDiagnostics(const CrashReport& report,
                                                   const std::optional<std::string>& accessToken) override;
  ServiceResult<ConfigurationAnswer> configuration(const std::optional<std::string>& entityTag) override;

  ServiceResult<StartedUpload> startUpload(const std::string& accessToken, const SyncUpload& upload) override;
  ServiceResult<std::int64_t> commitUpload(const std::string& accessToken, const base::UUID& uploadID) override;
  ServiceResult<std::int64_t> tombstone(const std::string& accessToken, SyncObjectKind kind,
                                        const base::UUID& objectID, const base::UUID& recordID,
                                        std::int64_t baseRevision, const std::string& deletedAt,
                                        const std::optional<base::Bytes>& seal,
                                        const std::vector<ShareDeletionSeal>& shareSeals) override;
  ServiceResult<std::int64_t> sealDeletion(const std::string& accessToken, SyncObjectKind kind,
                                           const base::UUID& objectID, const base::Bytes& seal,
                                           const std::string& deletedAt) override;
  ServiceResult<SyncObjectRow> object(const std::string& accessToken, SyncObjectKind kind,
                                      const base::UUID& objectID) override;
  ServiceResult<SyncChangesPage> changes(const std::string& accessToken, std::int64_t after,
                                         std::int64_t limit) override;
  ServiceDone putObject(const base::Bytes& bytes, const std::string& url) override;
  ServiceResult<std::optional<base::Bytes>> getObject(const std::string& url) override;
  ServiceResult<std::optional<base::Bytes>> getObjectUpTo(const std::string& url, std::int64_t mostBytes) override;

  ServiceResult<std::vector<SharePartAddress>> createShare(const std::string& accessToken,
                                                           const ShareRequest& request) override;
  ServiceDone commitShare(const std::string& accessToken, const base::UUID& id) override;
  ServiceResult<AccountShares> shares(const std::string& accessToken) override;
  ServiceDone withdrawShare(const std::string& accessToken, const base::UUID& id, bool keepMine,
                            const std::vector<ShareDeletionSeal>& shareSeals) override;
  ServiceResult<ShareMoment> claimShare(const std::string& accessToken, const base::UUID& id,
                                        const base::UUID& recordID, ShareAnswerWord answer,
                                        const std::optional<base::Bytes>& receipt, const base::Bytes& claimToken,
                                        const std::optional<base::Bytes>& agreeProof) override;
  ServiceResult<std::vector<IncomingShare>> incomingShares(const std::string& accessToken) override;
  ServiceResult<ShareOpenedAnswer> share(const base::UUID& id) override;

  ServiceResult<base::UUID> startRecordingUpload(const std::string& accessToken,
                                                 const RecordingUpload& upload) override;
  ServiceResult<std::vector<UploadPartAddress>> partAddresses(const std::string& accessToken,
                                                              const base::UUID& uploadID, std::int64_t from,
                                                              std::int64_t to) override;
  ServiceResult<std::vector<UploadedPart>> uploadedParts(const std::string& accessToken,
                                                         const base::UUID& uploadID) override;
  ServiceDone putPart(const base::Bytes& bytes, const std::string& url) override;
  ServiceDone abortUpload(const std::string& accessToken, const base::UUID& uploadID) override;
  ServiceResult<std::optional<base::Bytes>> getRange(const std::string& url, ByteRange range) override;

  ServiceResult<std::vector<SharingAgreement>> sharing(const std::string& accessToken) override;
  ServiceResult<SharingAgreement> askSharing(const std::string& accessToken, const base::UUID& accountID,
                                             const base::UUID& id, const base::Bytes& askProof,
                                             const std::string& askedAt) override;
  ServiceResult<SharingAgreement> changeSharing(const std::string& accessToken, const base::UUID& id,
                                                const SharingChange& change,
                                                const std::optional<MomentSeal>& agreementSeal) override;
  ServiceResult<AccountTerms> accountTerms(const std::string& accessToken) override;
  ServiceResult<PartnersRow> partners(const std::string& accessToken) override;
  ServiceResult<std::int64_t> writePartners(const std::string& accessToken, const SealedBytes& sealed,
                                            std::int64_t baseRevision) override;

  ServiceResult<ReportCreated> createReport(const std::string& accessToken, const ReportRequest& request) override;
  ServiceDone completeReportAttachment(const std::string& accessToken, const base::UUID& reportID,
                                       const base::UUID& attachmentID) override;
  ServiceDone putReportTranscript(const std::string& accessToken, const base::UUID& reportID,
                                  const std::optional<std::string>& text) override;
  ServiceDone putReportAttachment(const base::Bytes& bytes, const ReportCreated::Upload& upload) override;
  ServiceResult<ReportList> reports(const std::string& accessToken, const std::optional<ReportMoment>& before) override;
  ServiceResult<ReportDetail> report(const std::string& accessToken, const base::UUID& id) override;
  ServiceResult<ReportMessagesPage> reportMessages(const std::string& accessToken, const base::UUID& id,
                                                   const base::UUID& before) override;
  ServiceResult<ReportMessage> addReportMessage(const std::string& accessToken, const base::UUID& id,
                                                const base::UUID& clientID, const std::string& body) override;
  ServiceDone markReportSeen(const std::string& accessToken, const base::UUID& id) override;
  ServiceDone withdrawReport(const std::string& accessToken, const base::UUID& id) override;
  ServiceResult<std::vector<UnseenReport>> unseenReports(const std::string& accessToken) override;
  ServiceResult<std::optional<base::Bytes>> reportAttachment(const std::string& url, std::int64_t mostBytes) override;
  ServiceResult<bool> reportEmails(const std::string& accessToken) override;
  ServiceResult<bool> setReportEmails(const std::string& accessToken, bool on) override;

  ServiceResult<base::UUID> approvalStart(const std::string& email) override;
  ServiceResult<ApprovalTicket> requestApproval(const base::UUID& challengeID, const std::string& code,
                                                const ServiceDevice& device, const base::Bytes& srpA,
                                                const base::Bytes& publicKey) override;
  ServiceResult<std::vector<PendingApproval>> pendingApprovals(const std::string& accessToken,
                                                               std::int64_t wait) override;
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

  ServiceResult<TranscriptionAllowanceAnswer> transcriptionAllowance(const std::string& accessToken) override;
  std::optional<std::string> transcriptionBaseURL() const override { return environment_.baseURL; }
  std::shared_ptr<TranscriptionTransport> transcriptionTransport() const override { return transcription_; }

 private:
  // The one request step of the JSON calls: the answer's body, or the error it maps to. A body
  // that cannot be written fails the call before anything is sent.
  ServiceResult<base::Bytes> send(std::string_view method, std::string_view path,
                                  const std::optional<marlowgate::JSONObject>& body,
                                  const std::optional<std::string>& token);
  // `send`, then the answer read by `read`; an answer that does not read is `badAnswer`.
  template <typename T, typename Read>
  ServiceResult<T> call(std::string_view method, std::string_view path,
                        const std::optional<marlowgate::JSONObject>& body, const std::optional<std::string>& token,
                        Read read);
  // `send` for calls whose answer is ignored.
  ServiceDone sendIgnoringAnswer(std::string_view method, std::string_view path,
                                 const std::optional<marlowgate::JSONObject>& body,
                                 const std::optional<std::string>& token);
  ServiceDone putToStorage(const base::Bytes& bytes, const std::string& url, TransferKind kind);

  ServiceEnvironment environment_;
  std::string clientName_;
  std::shared_ptr<ServiceTransport> transport_;
  std::shared_ptr<TranscriptionTransport> transcription_;
};

template <typename T, typename Read>
ServiceResult<T> HttpsServiceClient::call(std::string_view method, std::string_view path,
                                          const std::optional<marlowgate::JSONObject>& body,
                                          const std::optional<std::string>& token, Read read) {
  auto answer = send(method, path, body, token);
  if (!answer) return std::unexpected(answer.error());
  std::optional<T> value = read(*answer);
  if (!value) return std::unexpected(ServiceError(ServiceBadAnswer{}));
  return std::move(*value);
}

}  // namespace tallowmere
