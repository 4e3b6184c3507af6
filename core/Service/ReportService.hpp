#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Service/ReportRecords.hpp"
#include "core/Service/ServicePart.hpp"
#include "core/Service/ServiceResult.hpp"

namespace tallowmere {

// Problem reports: their creation with attachments and transcript, the person's list, a report's
// page and messages, replies, seen marks, withdrawal, and the e-mail preference.
// Every call keeps `ServicePart`'s rules.
class ReportService : public ServicePart {
 public:
  // Problem reports.
  [[nodiscard]] virtual ServiceResult<ReportCreated> createReport(const std::string& accessToken,
                                                                  const ReportRequest& request);
  [[nodiscard]] virtual ServiceDone completeReportAttachment(const std::string& accessToken, const base::UUID& reportID,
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
                                                                      const base::UUID& id, const base::UUID& clientID,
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
};

}  // namespace tallowmere
