/*
 * Gives ReportService its HTTPS form. A report with attachments runs in order: createReport
 * returns the uploads, putReportAttachment sends each one's bytes to storage, and
 * completeReportAttachment then tells the service. The class keeps none of this between calls, so
 * the caller holds the ids and uploads. Calls that take an access token go to the service; the
 * attachment put and read use a storage URL and send no token.
 */
#pragma once

#include "core/Service/HttpsRequests.hpp"
#include "core/Service/ReportService.hpp"

namespace tallowmere {

// The HTTPS calls of problem reports, one request each through the client's shared request step.
class HttpsReportCalls final : public ReportService {
 public:
  explicit HttpsReportCalls(HttpsRequests& https) : https_(https) {}

  ServiceResult<ReportCreated> createReport(const std::string& accessToken, const ReportRequest& request) override;
  ServiceDone completeReportAttachment(const std::string& accessToken, const base::UUID& reportID,
                                       const base::UUID& attachmentID) override;
  ServiceDone putReportTranscript(const std::string& accessToken, const base::UUID& reportID,
                                  const std::optional<std::string>& text) override;
  // The only call here that sends headers supplied by an earlier answer, so the upload must be
  // passed on whole, not just its URL.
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
  // The error and the empty optional differ: the first means unreachable or not https, the second
  // that storage gave no usable body.
  ServiceResult<std::optional<base::Bytes>> reportAttachment(const std::string& url, std::int64_t mostBytes) override;
  ServiceResult<bool> reportEmails(const std::string& accessToken) override;
  ServiceResult<bool> setReportEmails(const std::string& accessToken, bool on) override;

 private:
  // Not owned. The report calls change nothing in this object, only reach through this reference.
  HttpsRequests& https_;
};

}  // namespace tallowmere
