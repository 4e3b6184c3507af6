#include "core/Service/ServiceClient.hpp"

#include <utility>

namespace tallowmere {

namespace {
std::unexpected<ServiceError> serviceClientUnreachable() { return std::unexpected(ServiceError(ServiceUnreachable{})); }
}  // namespace

ServiceResult<base::UUID> ServiceClient::signUpStart(const std::string&) { return serviceClientUnreachable(); }
ServiceResult<base::UUID> ServiceClient::signUpResend(const base::UUID&) { return serviceClientUnreachable(); }
ServiceResult<ServiceSession> ServiceClient::signUpComplete(const SignUpRequest&) {
  return serviceClientUnreachable();
}
ServiceResult<SignInParameters> ServiceClient::signInParameters(const std::string&) {
  return serviceClientUnreachable();
}
ServiceResult<SignedIn> ServiceClient::signIn(const std::string&, const base::Bytes&, const ServiceDevice&) {
  return serviceClientUnreachable();
}
ServiceResult<ServiceSession> ServiceClient::refresh(const std::string&) { return serviceClientUnreachable(); }
ServiceDone ServiceClient::signOut(const std::string&) { return serviceClientUnreachable(); }

ServiceResult<ServiceKeys> ServiceClient::keys(const std::string&) { return serviceClientUnreachable(); }
ServiceDone ServiceClient::replacePassword(const std::string&, const NewPassword&, const std::optional<std::string>&,
                                           const std::optional<base::Bytes>&) {
  return serviceClientUnreachable();
}
ServiceResult<RecoveryOpened> ServiceClient::recoveryOpen(const std::string&, const base::Bytes&) {
  return serviceClientUnreachable();
}
ServiceResult<ServiceSession> ServiceClient::recoveryComplete(const std::string&, const NewPassword&,
                                                              const ServiceDevice&) {
  return serviceClientUnreachable();
}
ServiceResult<base::UUID> ServiceClient::passwordResetStart(const std::string&) { return serviceClientUnreachable(); }
ServiceDone ServiceClient::passwordResetComplete(const base::UUID&, const std::string&, const base::Bytes&,
                                                 const base::Bytes&, const KDFParameters&) {
  return serviceClientUnreachable();
}
ServiceDone ServiceClient::deleteAccount(const std::string&, const base::Bytes&,
                                         const std::vector<AccountDeletionSeal>&, const std::optional<std::string>&) {
  return serviceClientUnreachable();
}
ServiceDone ServiceClient::proveCurrentPassword(const std::string&, const base::Bytes&) {
  return serviceClientUnreachable();
}
ServiceResult<ServiceMoment> ServiceClient::replaceRecoveryKey(const std::string&, const NewRecoveryKey&) {
  return serviceClientUnreachable();
}
ServiceDone ServiceClient::storeRecoveryKeyCopy(const std::string&, const SealedBytes&) {
  return serviceClientUnreachable();
}

ServiceResult<base::UUID> ServiceClient::approvalStart(const std::string&) { return serviceClientUnreachable(); }
ServiceResult<ApprovalTicket> ServiceClient::requestApproval(const base::UUID&, const std::string&,
                                                             const ServiceDevice&, const base::Bytes&,
                                                             const base::Bytes&) {
  return serviceClientUnreachable();
}
ServiceResult<std::vector<PendingApproval>> ServiceClient::pendingApprovals(const std::string&, std::int64_t) {
  return serviceClientUnreachable();
}
ServiceResult<ApprovalStatus> ServiceClient::approval(const base::UUID&, const std::string&) {
  return serviceClientUnreachable();
}
ServiceDone ServiceClient::offerApproval(const std::string&, const base::UUID&, const ApprovalOffer&) {
  return serviceClientUnreachable();
}
ServiceDone ServiceClient::proveApproval(const std::string&, const base::UUID&, const base::Bytes&) {
  return serviceClientUnreachable();
}
ServiceResult<std::int64_t> ServiceClient::wrongApprovalCode(const std::string&, const base::UUID&) {
  return serviceClientUnreachable();
}
ServiceDone ServiceClient::retryApproval(const std::string&, const base::UUID&, const base::Bytes&) {
  return serviceClientUnreachable();
}
ServiceDone ServiceClient::approve(const std::string&, const base::UUID&, const ApprovalGrant&) {
  return serviceClientUnreachable();
}
ServiceDone ServiceClient::endApproval(const std::string&, const base::UUID&, ApprovalEndReason) {
  return serviceClientUnreachable();
}

ServiceResult<std::vector<AccountDevice>> ServiceClient::devices(const std::string&) {
  return serviceClientUnreachable();
}
ServiceDone ServiceClient::signOutDevice(const std::string&, const base::UUID&) { return serviceClientUnreachable(); }
ServiceResult<std::string> ServiceClient::makeHandover(const std::string&, const base::Bytes&, const base::Bytes&,
                                                       const std::optional<base::UUID>&) {
  return serviceClientUnreachable();
}
ServiceResult<bool> ServiceClient::usageReporting(const std::string&) { return serviceClientUnreachable(); }
ServiceResult<bool> ServiceClient::setUsageReporting(const std::string&, bool) { return serviceClientUnreachable(); }
ServiceResult<EventsAnswer> ServiceClient::sendEvents(const std::optional<std::string>&, const EventBatch&) {
  return serviceClientUnreachable();
}
ServiceResult<DiagnosticsAnswer> ServiceClient::postDiagnostics(const CrashReport&, const std::optional<std::string>&) {
  return serviceClientUnreachable();
}

ServiceResult<StartedUpload> ServiceClient::startUpload(const std::string&, const SyncUpload&) {
  return serviceClientUnreachable();
}
ServiceResult<std::int64_t> ServiceClient::commitUpload(const std::string&, const base::UUID&) {
  return serviceClientUnreachable();
}
ServiceResult<std::int64_t> ServiceClient::tombstone(const std::string&, SyncObjectKind, const base::UUID&,
                                                     const base::UUID&, std::int64_t, const std::string&,
                                                     const std::optional<base::Bytes>&,
                                                     const std::vector<ShareDeletionSeal>&) {
  return serviceClientUnreachable();
}
ServiceResult<std::int64_t> ServiceClient::sealDeletion(const std::string&, SyncObjectKind, const base::UUID&,
                                                        const base::Bytes&, const std::string&) {
  return serviceClientUnreachable();
}
ServiceResult<SyncObjectRow> ServiceClient::object(const std::string&, SyncObjectKind, const base::UUID&) {
  return serviceClientUnreachable();
}
ServiceResult<SyncChangesPage> ServiceClient::changes(const std::string&, std::int64_t, std::int64_t) {
  return serviceClientUnreachable();
}
ServiceDone ServiceClient::putObject(const base::Bytes&, const std::string&) { return serviceClientUnreachable(); }
ServiceResult<std::optional<base::Bytes>> ServiceClient::getObject(const std::string&) {
  return serviceClientUnreachable();
}

ServiceResult<std::optional<base::Bytes>> ServiceClient::getObjectUpTo(const std::string& url, std::int64_t mostBytes) {
  auto read = getObject(url);
  if (read && *read && std::cmp_greater((*read)->size(), mostBytes)) return std::optional<base::Bytes>();
  return read;
}

ServiceResult<std::vector<SharePartAddress>> ServiceClient::createShare(const std::string&, const ShareRequest&) {
  return serviceClientUnreachable();
}
ServiceDone ServiceClient::commitShare(const std::string&, const base::UUID&) { return serviceClientUnreachable(); }
ServiceResult<AccountShares> ServiceClient::shares(const std::string&) { return serviceClientUnreachable(); }
ServiceDone ServiceClient::withdrawShare(const std::string&, const base::UUID&, bool,
                                         const std::vector<ShareDeletionSeal>&) {
  return serviceClientUnreachable();
}
ServiceResult<ShareMoment> ServiceClient::claimShare(const std::string&, const base::UUID&, const base::UUID&,
                                                     ShareAnswerWord, const std::optional<base::Bytes>&,
                                                     const base::Bytes&, const std::optional<base::Bytes>&) {
  return serviceClientUnreachable();
}
ServiceResult<std::vector<IncomingShare>> ServiceClient::incomingShares(const std::string&) {
  return serviceClientUnreachable();
}
ServiceResult<ShareOpenedAnswer> ServiceClient::share(const base::UUID&) { return serviceClientUnreachable(); }

ServiceResult<std::vector<SharingAgreement>> ServiceClient::sharing(const std::string&) {
  return serviceClientUnreachable();
}
ServiceResult<SharingAgreement> ServiceClient::askSharing(const std::string&, const base::UUID&, const base::UUID&,
                                                          const base::Bytes&, const std::string&) {
  return serviceClientUnreachable();
}
ServiceResult<SharingAgreement> ServiceClient::changeSharing(const std::string&, const base::UUID&,
                                                             const SharingChange&, const std::optional<MomentSeal>&) {
  return serviceClientUnreachable();
}
ServiceResult<AccountTerms> ServiceClient::accountTerms(const std::string&) { return serviceClientUnreachable(); }
ServiceResult<PartnersRow> ServiceClient::partners(const std::string&) { return serviceClientUnreachable(); }
ServiceResult<std::int64_t> ServiceClient::writePartners(const std::string&, const SealedBytes&, std::int64_t) {
  return serviceClientUnreachable();
}

ServiceResult<base::UUID> ServiceClient::startRecordingUpload(const std::string&, const RecordingUpload&) {
  return serviceClientUnreachable();
}
ServiceResult<std::vector<UploadPartAddress>> ServiceClient::partAddresses(const std::string&, const base::UUID&,
                                                                           std::int64_t, std::int64_t) {
  return serviceClientUnreachable();
}
ServiceResult<std::vector<UploadedPart>> ServiceClient::uploadedParts(const std::string&, const base::UUID&) {
  return serviceClientUnreachable();
}
ServiceDone ServiceClient::putPart(const base::Bytes&, const std::string&) { return serviceClientUnreachable(); }
ServiceDone ServiceClient::abortUpload(const std::string&, const base::UUID&) { return serviceClientUnreachable(); }
ServiceResult<std::optional<base::Bytes>> ServiceClient::getRange(const std::string&, ByteRange) {
  return serviceClientUnreachable();
}

ServiceResult<ConfigurationAnswer> NoService::configuration(const std::optional<std::string>&) {
  return serviceClientUnreachable();
}
ServiceResult<TranscriptionAllowanceAnswer> NoService::transcriptionAllowance(const std::string&) {
  return serviceClientUnreachable();
}

ServiceResult<ReportCreated> ServiceClient::createReport(const std::string&, const ReportRequest&) {
  return serviceClientUnreachable();
}
ServiceDone ServiceClient::completeReportAttachment(const std::string&, const base::UUID&, const base::UUID&) {
  return serviceClientUnreachable();
}
ServiceDone ServiceClient::putReportTranscript(const std::string&, const base::UUID&,
                                               const std::optional<std::string>&) {
  return serviceClientUnreachable();
}
ServiceDone ServiceClient::putReportAttachment(const base::Bytes&, const ReportCreated::Upload&) {
  return serviceClientUnreachable();
}
ServiceResult<ReportList> ServiceClient::reports(const std::string&, const std::optional<ReportMoment>&) {
  return serviceClientUnreachable();
}
ServiceResult<ReportDetail> ServiceClient::report(const std::string&, const base::UUID&) {
  return serviceClientUnreachable();
}
ServiceResult<ReportMessagesPage> ServiceClient::reportMessages(const std::string&, const base::UUID&,
                                                                const base::UUID&) {
  return serviceClientUnreachable();
}
ServiceResult<ReportMessage> ServiceClient::addReportMessage(const std::string&, const base::UUID&, const base::UUID&,
                                                             const std::string&) {
  return serviceClientUnreachable();
}
ServiceDone ServiceClient::markReportSeen(const std::string&, const base::UUID&) { return serviceClientUnreachable(); }
ServiceDone ServiceClient::withdrawReport(const std::string&, const base::UUID&) { return serviceClientUnreachable(); }
ServiceResult<std::vector<UnseenReport>> ServiceClient::unseenReports(const std::string&) {
  return serviceClientUnreachable();
}
ServiceResult<std::optional<base::Bytes>> ServiceClient::reportAttachment(const std::string&, std::int64_t) {
  return serviceClientUnreachable();
}
ServiceResult<bool> ServiceClient::reportEmails(const std::string&) { return serviceClientUnreachable(); }
ServiceResult<bool> ServiceClient::setReportEmails(const std::string&, bool) { return serviceClientUnreachable(); }

}  // namespace tallowmere
