/*
 * Declares one desk for both sides of problem reports: the calls a client makes through
 * ReportService, and direct calls for staff actions and scripting. The direct calls take no access
 * token and work on the host's report tables under the gate's lock. The gate and the host are held
 * by reference, so both must outlive the desk.
 */
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/UUID.hpp"
#include "core/Service/ReportService.hpp"
#include "core/ServiceRules/ReportDeskHost.hpp"
#include "core/ServiceRules/RulesPart.hpp"

namespace tallowmere {

// Problem reports held by the double, for the staff side and scripting.
class RulesReportDesk final : public RulesPart, public ReportService {
 public:
  RulesReportDesk(RulesGate& gate, ReportDeskHost& host) : RulesPart(gate), host_(host) {}

  // The service's calls: problem reports: intake, reading, replies and the e-mail preference.
  ServiceResult<ReportCreated> createReport(const std::string& accessToken, const ReportRequest& request) override;
  // The bytes put for an attachment wait in the tables' reportUploads until they are completed
  // against the declared size and digest, which is when the attachment's data is set.
  ServiceDone completeReportAttachment(const std::string& accessToken, const base::UUID& reportID,
                                       const base::UUID& attachmentID) override;
  ServiceDone putReportTranscript(const std::string& accessToken, const base::UUID& reportID,
                                  const std::optional<std::string>& text) override;
  // Takes no access token: the upload's address carries a token of its own, whose digest is kept
  // with the attachment.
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
  // The address stands in for an access token here as well.
  ServiceResult<std::optional<base::Bytes>> reportAttachment(const std::string& url, std::int64_t mostBytes) override;
  ServiceResult<bool> reportEmails(const std::string& accessToken) override;
  ServiceResult<bool> setReportEmails(const std::string& accessToken, bool on) override;

  // Problem reports held, newest first; the staff side and scripting.
  std::vector<RulesReport> heldReports() const;
  // Removes the attachments that have no data yet and keeps the rest; an unknown id changes
  // nothing.
  void dropPendingReportAttachments(const base::UUID& reportID);
  // A stored report of the address's account, numbered from the same counter; none without one.
  std::optional<base::UUID> seedReport(const std::string& email, const std::string& text, ReportStatus status,
                                       std::optional<RulesMoment> createdAt, bool withAudio,
                                       const std::vector<base::Bytes>& images);
  // An unknown id is passed over in silence, here and in setReportStatus, as neither returns a
  // result.
  void replyToReport(const base::UUID& reportID, const std::string& body);
  void setReportStatus(const base::UUID& reportID, ReportStatus status, const std::optional<ReportFix>& fix);

 private:
  ReportDeskHost& host_;
};

}  // namespace tallowmere
