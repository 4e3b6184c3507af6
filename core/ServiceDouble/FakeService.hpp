#pragma once

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stop_token>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Service/ServiceClient.hpp"
#include "core/ServiceDouble/ChangeFeed.hpp"
#include "core/ServiceDouble/DoubleDataRecords.hpp"
#include "core/ServiceDouble/DoubleReportRecords.hpp"
#include "core/ServiceDouble/DoubleRecords.hpp"
#include "core/ServiceDouble/DoubleState.hpp"
#include "core/ServiceDouble/DoubleWaits.hpp"
#include "core/ServiceDouble/RecycledBuffers.hpp"
#include "core/ServiceDouble/ScriptedAgreement.hpp"
#include "core/Transcription/TranscriptionTransport.hpp"

namespace tallowmere {

class AccountRules;
class DoubleAccounts;
class DoubleApprovals;
class DoubleIntake;
class DoubleObjects;
class DoubleReportDesk;
class DoubleShareDesk;
class ScriptedApprover;

// The maker's service in memory, for tests and debug builds: accounts, sessions, one-time codes,
// sealed keys, recovery, password rules, intake of events and crash reports, and account deletion,
// with the service's own refusals, limits and lifetimes. Knobs inject faults; inspection calls
// show what it holds and what it was sent. See README.md.
//
// One non-recursive lock guards everything. Every service call first logs its request (and fails
// there while `unreachable` is on), then runs its checks and changes as one critical section.
// Nothing waits while holding the lock, and no callback is called with it held.
class FakeService final : public ServiceClient,
                          public TranscriptionTransport,
                          public std::enable_shared_from_this<FakeService> {
 public:
  explicit FakeService(DoubleClock now);
  FakeService(const FakeService&) = delete;
  FakeService& operator=(const FakeService&) = delete;
  ~FakeService() override;

  // What tests see and script, by concern; each part lives as long as the double and takes its lock.
  DoubleAccounts& accounts() const { return *accounts_; }
  DoubleApprovals& approvals() const { return *approvals_; }
  DoubleObjects& objects() const { return *objects_; }
  DoubleReportDesk& reportDesk() const { return *reportDesk_; }
  DoubleShareDesk& shareDesk() const { return *shareDesk_; }
  DoubleIntake& intake() const { return *intake_; }

  using ServiceClient::deleteAccount;
  using ServiceClient::tombstone;

  // Sign-up, sign-in, refresh and sign-out.
  ServiceResult<base::UUID> signUpStart(const std::string& email) override;
  ServiceResult<base::UUID> signUpResend(const base::UUID& challengeID) override;
  ServiceResult<ServiceSession> signUpComplete(const SignUpRequest& request) override;
  ServiceResult<SignInParameters> signInParameters(const std::string& email) override;
  ServiceResult<SignedIn> signIn(const std::string& email, const base::Bytes& signInSecret,
                                 const ServiceDevice& device) override;
  ServiceResult<ServiceSession> refresh(const std::string& refreshToken) override;
  ServiceDone signOut(const std::string& accessToken) override;

  // Keys, password and recovery.
  ServiceResult<ServiceKeys> keys(const std::string& accessToken) override;
  ServiceResult<ServiceMoment> replaceRecoveryKey(const std::string& accessToken,
                                                  const NewRecoveryKey& recoveryKey) override;
  ServiceDone storeRecoveryKeyCopy(const std::string& accessToken, const SealedBytes& recoveryKeyCopy) override;
  ServiceDone proveCurrentPassword(const std::string& accessToken, const base::Bytes& currentSignInSecret) override;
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

  // Device approval: the new computer's request and the signed-in computers' answers, relayed.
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
  static constexpr std::int64_t approvalSeconds = 600;
  // From now on every long poll answers at once and every wait of the double ends (the loopback
  // front, as it stops).
  void releaseHolds();
  static constexpr std::int64_t longestApprovalWait = 25;
  static constexpr std::chrono::milliseconds approvalLook{200};  // between looks of a long poll

  // The account's devices, signing one out, and the web application's hand-over.
  ServiceResult<std::vector<AccountDevice>> devices(const std::string& accessToken) override;
  ServiceDone signOutDevice(const std::string& accessToken, const base::UUID& deviceID) override;
  ServiceResult<std::string> makeHandover(const std::string& accessToken, const base::Bytes& sealedAccountKey,
                                          const base::Bytes& nonce, const std::optional<base::UUID>& recordID) override;

  // Configuration, the account's usage setting, events and crash reports.
  ServiceResult<ConfigurationAnswer> configuration(const std::optional<std::string>& entityTag) override;
  ServiceResult<bool> usageReporting(const std::string& accessToken) override;
  ServiceResult<bool> setUsageReporting(const std::string& accessToken, bool on) override;
  ServiceResult<EventsAnswer> sendEvents(const std::optional<std::string>& accessToken,
                                         const EventBatch& batch) override;
  ServiceResult<DiagnosticsAnswer> postDiagnostics(const CrashReport& report,
                                                   const std::optional<std::string>& accessToken) override;

  // Deleting the signed-in account, with a deletion seal per sharing partner.
  ServiceDone deleteAccount(const std::string& accessToken, const base::Bytes& currentSignInSecret,
                            const std::vector<AccountDeletionSeal>& accountSeals,
                            const std::optional<std::string>& sealedAt) override;

  // Synced objects: single-object uploads, rows, storage reads, the change feed, tombstones and
  // deletion seals.
  ServiceResult<StartedUpload> startUpload(const std::string& accessToken, const SyncUpload& upload) override;
  ServiceDone putObject(const base::Bytes& bytes, const std::string& url) override;
  ServiceResult<std::int64_t> commitUpload(const std::string& accessToken, const base::UUID& uploadID) override;
  ServiceResult<SyncObjectRow> object(const std::string& accessToken, SyncObjectKind kind,
                                      const base::UUID& objectID) override;
  ServiceResult<std::optional<base::Bytes>> getObject(const std::string& url) override;
  ServiceResult<SyncChangesPage> changes(const std::string& accessToken, std::int64_t after,
                                         std::int64_t limit) override;
  ServiceResult<std::int64_t> tombstone(const std::string& accessToken, SyncObjectKind kind,
                                        const base::UUID& objectID, const base::UUID& recordID,
                                        std::int64_t baseRevision, const std::string& deletedAt,
                                        const std::optional<base::Bytes>& seal,
                                        const std::vector<ShareDeletionSeal>& shareSeals) override;
  ServiceResult<std::int64_t> sealDeletion(const std::string& accessToken, SyncObjectKind kind,
                                           const base::UUID& objectID, const base::Bytes& seal,
                                           const std::string& deletedAt) override;

  // Shares: a sender's creation, commit, list and withdrawal; a recipient's claim, incoming list
  // and the opening of a link.
  using ServiceClient::withdrawShare;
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

  // Every-meeting agreements.
  using ServiceClient::changeSharing;
  ServiceResult<std::vector<SharingAgreement>> sharing(const std::string& accessToken) override;
  ServiceResult<SharingAgreement> askSharing(const std::string& accessToken, const base::UUID& accountID,
                                             const base::UUID& id, const base::Bytes& askProof,
                                             const std::string& askedAt) override;
  ServiceResult<SharingAgreement> changeSharing(const std::string& accessToken, const base::UUID& id,
                                                const SharingChange& change,
                                                const std::optional<MomentSeal>& agreementSeal) override;

  // The account's terms and its sealed partners file.
  ServiceResult<AccountTerms> accountTerms(const std::string& accessToken) override;
  ServiceResult<PartnersRow> partners(const std::string& accessToken) override;
  ServiceResult<std::int64_t> writePartners(const std::string& accessToken, const SealedBytes& sealed,
                                            std::int64_t baseRevision) override;

  // Recording files in parts, and ranged reads of stored objects.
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
  static constexpr std::int64_t mostAudioBytes = 5'368'709'120;   // 5 GiB
  static constexpr std::int64_t mostVideoBytes = 12'884'901'888;  // 12 GiB, screen and camera
  static constexpr std::int64_t mostPartAddresses = 50;

  // The largest single objects an upload may declare.
  static constexpr std::int64_t mostImageBytes = 26'214'400;
  static constexpr std::int64_t mostObjectBytes = 5'242'880;
  static constexpr std::size_t mostShareSeals = 64;
  static constexpr std::size_t ownSealBytes = 28;
  static constexpr std::size_t shareSealBytes = 32;

  // The double's own addresses: storage addresses are "fake-storage://<token>", report uploads and
  // reads and the transcription route are on hosts of its own under ".invalid". Once a loopback
  // front serves it at `address` ("https://127.0.0.1:<port>/"), all of them are on the front:
  // "<address>storage/<token>", "<address>report-storage/…" and "<address>v1/transcriptions".
  // Addresses handed out before stop working.
  void serveAt(const std::string& address);
  std::string storageAddress(std::string_view token) const;
  // The double's clock, read under the lock.
  DoubleMoment currentTime() const;
  std::string reportStorageAddress(std::string_view path) const;

  // Problem reports: intake.
  ServiceResult<ReportCreated> createReport(const std::string& accessToken, const ReportRequest& request) override;
  ServiceDone putReportAttachment(const base::Bytes& bytes, const ReportCreated::Upload& upload) override;
  ServiceDone completeReportAttachment(const std::string& accessToken, const base::UUID& reportID,
                                       const base::UUID& attachmentID) override;
  ServiceDone putReportTranscript(const std::string& accessToken, const base::UUID& reportID,
                                  const std::optional<std::string>& text) override;
  ServiceResult<std::optional<base::Bytes>> reportAttachment(const std::string& url, std::int64_t mostBytes) override;
  // Problem reports: reading, the person's replies, the e-mail preference.
  ServiceResult<ReportList> reports(const std::string& accessToken, const std::optional<ReportMoment>& before) override;
  ServiceResult<ReportDetail> report(const std::string& accessToken, const base::UUID& id) override;
  ServiceResult<ReportMessagesPage> reportMessages(const std::string& accessToken, const base::UUID& id,
                                                   const base::UUID& before) override;
  ServiceResult<ReportMessage> addReportMessage(const std::string& accessToken, const base::UUID& id,
                                                const base::UUID& clientID, const std::string& body) override;
  ServiceDone markReportSeen(const std::string& accessToken, const base::UUID& id) override;
  ServiceDone withdrawReport(const std::string& accessToken, const base::UUID& id) override;
  ServiceResult<std::vector<UnseenReport>> unseenReports(const std::string& accessToken) override;
  ServiceResult<bool> reportEmails(const std::string& accessToken) override;
  ServiceResult<bool> setReportEmails(const std::string& accessToken, bool on) override;

  static constexpr std::int64_t reportsPerHour = 10;
  static constexpr std::int64_t reportsPerPage = 50;
  static constexpr std::int64_t messagesPerPage = 50;
  static constexpr std::size_t firstWordsLength = 80;

  // Transcription through the service: the allowance, and the double as the route's transport.
  ServiceResult<TranscriptionAllowanceAnswer> transcriptionAllowance(const std::string& accessToken) override;
  std::optional<std::string> transcriptionBaseURL() const override;
  std::shared_ptr<TranscriptionTransport> transcriptionTransport() const override;
  TransportOutcome send(const TransportRequest& request, const Progress& progress, std::stop_token stop) override;
  // The whole seconds (rounded up) of the MP4 whose movie header lies anywhere in the bytes.
  static std::optional<std::int64_t> partSeconds(base::ByteView bytes);
  static constexpr const char* transcribedPhrase = "Seven lanterns drift past the copper weir.";
  static base::Bytes transcribedReply();

  // The largest events and diagnostics request bodies taken.
  static constexpr std::size_t eventsBodyLimit = 262'144;
  static constexpr std::size_t diagnosticsBodyLimit = 262'144;

  // The waits of `answerDelay`, `rangeDelay` and the long poll's looks; the system's steady clock
  // unless a test puts its own in place (read under the lock by every wait).
  void setWaits(std::shared_ptr<DoubleWaits> waits);

  // Knobs, read and written under the lock. `change` runs with the lock held: it must not call
  // the double.
  DoubleKnobs knobs() const;
  void changeKnobs(const std::function<void(DoubleKnobs&)>& change);

  // Every request taken, oldest first.
  std::vector<DoubleRequest> requests() const;
  void setClock(DoubleClock now);

  // The one-shot fault that answered the last request taken on this thread, if one did: the front
  // writes its status and Retry-After, which an outage in process cannot carry.
  static std::optional<DoubleFault> faultOnThisThread();

  // Everything the double holds, copied under the lock.
  struct Snapshot {
    DoubleTables tables;
    DoubleDataTables data;
    DoubleReportTables reports;
  };
  Snapshot snapshot() const;
  // For tests: puts records in place that no operation of the double makes yet (shares,
  // agreements, objects, approvals). Runs with the lock held.
  void seed(const std::function<void(DoubleTables&, DoubleDataTables&)>& change);

 private:
  friend class DoubleAccounts;
  friend class DoubleApprovals;
  friend class DoubleIntake;
  friend class DoubleObjects;
  friend class DoubleReportDesk;
  friend class DoubleShareDesk;

  // Waits `answerDelay` before a slow operation is logged; never with the lock held.
  void answerDelay();
  // Waits the seconds on the double's waits until they pass or the holds are released; takes the
  // lock only to read the waits.
  void wait(double seconds, std::stop_token stop);
  std::shared_ptr<DoubleWaits> currentWaits() const;
  // Logs the request with its body as the client writes it; fails while `unreachable` is on.
  ServiceDone take(const char* method, std::string path, const std::optional<marlowgate::JSONObject>& body);
  // `take`, answering the body as logged.
  ServiceResult<base::Bytes> takeBody(const char* method, std::string path,
                                      const std::optional<marlowgate::JSONObject>& body);
  // The answer of a data-side call, unless the lose-answer knob matches the request taken on this
  // thread: then the call stands and its caller sees the service unreachable. Takes the lock.
  template <typename T>
  ServiceResult<T> delivered(ServiceResult<T> result);
  ServiceDone delivered(ServiceDone result);
  bool losesThisAnswer();
  // The caller's account id and session device; with the lock held.
  struct Caller {
    base::UUID accountID;
    base::UUID deviceID;
  };
  ServiceResult<Caller> caller(const std::string& accessToken, bool lockedToo);
  // The account id under the address; with the lock held.
  std::optional<base::UUID> accountIDAt(const std::string& email) const;
  // The bytes a storage read through the address answers; with the lock held.
  std::optional<base::Bytes> readStorage(const std::string& url) const;
  // Enters a body a storage PUT accepted in the list `objectBodies` reads; with the lock held.
  void keepBody(const SharedBytes& body);
  // Whether the parts of the share named in the part key still take PUTs; with the lock held.
  bool sharePartsOpen(const std::string& partKey) const;
  // The commit of a recording upload pending under the id; none when there is none. With the lock.
  std::optional<ServiceResult<std::int64_t>> commitRecording(const base::UUID& accountID, const base::UUID& uploadID);
  // Ends the account's uploads in parts of the file; with the lock held.
  void dropRecordingUploads(const base::UUID& accountID, const base::UUID& fileID);
  // The report under the id when it is the caller's, after the gate of the report reads.
  ServiceResult<DoubleReport*> ownReport(const std::string& accessToken, const base::UUID& reportID);
  ServiceResult<base::UUID> reportReader(const std::string& accessToken);
  ReportCreated created(const DoubleReport& report) const;
  // One agreement as the viewing account sees it; with the lock held.
  SharingAgreement agreementView(const DoubleAgreement& agreement, const base::UUID& viewer) const;
  // What a stop does to the pair's standing shares; with the lock held.
  void stopShares(const DoubleAgreement& agreement, const base::UUID& caller, bool deleteShared,
                  const std::optional<MomentSeal>& seal);
  // Read addresses of every part of the share, in name order; with the lock held.
  std::vector<SharePartAddress> shareReadAddresses(const DoubleShare& share);
  // A claimer's answer to a link's every-meeting ask, on the pair's agreement; with the lock held.
  void answerAsk(const base::UUID& sender, const base::UUID& claimant, bool agree,
                 const std::optional<base::Bytes>& agreeProof, const base::UUID& shareID);
  ReportSummary summary(const DoubleReport& report) const;
  ReportDetail detail(const DoubleReport& report);
  // Device approval's shared checks, with the lock held. The approval under the id, ended as
  // expired first when its time is up; the caller as an approving computer of the approval's
  // account (and its bound approver, once there is one); a scripted outage of an approving call.
  ServiceResult<DoubleApproval*> lockedApproval(const base::UUID& id);
  ServiceResult<Caller> approverSession(const DoubleApproval& approval, const std::string& accessToken);
  ServiceDone failIfScripted(const std::string& call);
  // The scripted approver's turns: an offer on a waiting request, a verdict on a proof.
  void scriptOffer(const base::UUID& id);
  void scriptCheck(const base::UUID& id);
  // Records a not-me notice for the approval's account; the address to tell `noticeSent` of.
  std::optional<DoubleNotice> noteNotMe(const DoubleApproval& approval);
  void tellNoticeSent(const std::optional<DoubleNotice>& notice);
  // The session and code rules over the tables; only with the lock held.
  AccountRules rules();
  // Tells `codeSent` of a code, with the lock released.
  void tellCodeSent(const DoubleSentCode& sent);
  const DoubleAccount* accountAt(const std::string& email) const;
  // Removes the account and everything tied to it; the caller has checked the request.
  void removeAccount(const DoubleAccount& account, const std::optional<PairSeals>& seals);

  mutable std::mutex lock_;
  DoubleClock now_;
  bool holdsReleased_ = false;
  std::stop_source holds_;
  std::shared_ptr<DoubleWaits> waits_ = std::make_shared<SteadyDoubleWaits>();
  DoubleKnobs knobs_;
  DoubleTables tables_;
  DoubleDataTables data_;
  // A replaced recording version's part buffers, for the parts of the next one (memory, not state).
  RecycledBuffers recycledParts_;
  DoubleReportTables reports_;
  ChangeFeed feed_;
  std::string storageBase_ = "fake-storage://";
  std::string reportBase_ = "https://reports.double.invalid/";
  std::string transcriptionBase_ = "https://transcription.double.invalid/";

  std::unique_ptr<DoubleAccounts> accounts_;
  std::unique_ptr<DoubleApprovals> approvals_;
  std::unique_ptr<DoubleObjects> objects_;
  std::unique_ptr<DoubleReportDesk> reportDesk_;
  std::unique_ptr<DoubleShareDesk> shareDesk_;
  std::unique_ptr<DoubleIntake> intake_;
};

template <typename T>
ServiceResult<T> FakeService::delivered(ServiceResult<T> result) {
  if (result && losesThisAnswer()) return std::unexpected(ServiceError(ServiceUnreachable{}));
  return result;
}

}  // namespace tallowmere
