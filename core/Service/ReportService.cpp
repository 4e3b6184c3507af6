/*
 * Gives every call of ReportService the answer it has when nothing carries it: the arguments go
 * unread and serviceUnreachable() comes back at once. ServiceClient::reports() hands out a plain
 * ReportService, so these bodies are what a client without reports runs, and an implementation
 * that overrides just some calls falls back to them for the rest. No state is kept, so the order
 * of calls does not matter.
 */
#include "core/Service/ReportService.hpp"

namespace tallowmere {

ServiceResult<ReportCreated> ReportService::createReport(const std::string&, const ReportRequest&) {
  return serviceUnreachable();
}
ServiceDone ReportService::completeReportAttachment(const std::string&, const base::UUID&, const base::UUID&) {
  return serviceUnreachable();
}
ServiceDone ReportService::putReportTranscript(const std::string&, const base::UUID&,
                                               const std::optional<std::string>&) {
  return serviceUnreachable();
}
ServiceDone ReportService::putReportAttachment(const base::Bytes&, const ReportCreated::Upload&) {
  return serviceUnreachable();
}
// The failure is not an empty list: a caller can tell "no service" from "no reports".
ServiceResult<ReportList> ReportService::reports(const std::string&, const std::optional<ReportMoment>&) {
  return serviceUnreachable();
}
ServiceResult<ReportDetail> ReportService::report(const std::string&, const base::UUID&) {
  return serviceUnreachable();
}
ServiceResult<ReportMessagesPage> ReportService::reportMessages(const std::string&, const base::UUID&,
                                                                const base::UUID&) {
  return serviceUnreachable();
}
ServiceResult<ReportMessage> ReportService::addReportMessage(const std::string&, const base::UUID&, const base::UUID&,
                                                             const std::string&) {
  return serviceUnreachable();
}
ServiceDone ReportService::markReportSeen(const std::string&, const base::UUID&) { return serviceUnreachable(); }
ServiceDone ReportService::withdrawReport(const std::string&, const base::UUID&) { return serviceUnreachable(); }
ServiceResult<std::vector<UnseenReport>> ReportService::unseenReports(const std::string&) {
  return serviceUnreachable();
}
// An error too, not an empty optional, since none stands for an attachment the storage turned down
// or one that is too large.
ServiceResult<std::optional<base::Bytes>> ReportService::reportAttachment(const std::string&, std::int64_t) {
  return serviceUnreachable();
}
// The error keeps an unknown preference apart from one that is off.
ServiceResult<bool> ReportService::reportEmails(const std::string&) { return serviceUnreachable(); }
ServiceResult<bool> ReportService::setReportEmails(const std::string&, bool) { return serviceUnreachable(); }

}  // namespace tallowmere
