// The problem-report calls of the HTTPS client.

#include <algorithm>
#include <cctype>
#include <string>

#include "base/HttpsAddress.hpp"
#include "core/Service/HttpsReportCalls.hpp"
#include "core/Service/ProblemReportWire.hpp"
#include "core/Service/Wire.hpp"

namespace tallowmere {

namespace {

// Shared by the calls on one report, which add their own suffix; withdrawReport and report use it
// bare and differ only in method.
std::string reportPath(const base::UUID& id) { return "v1/reports/" + Wire::idText(id); }

// HTTP header names ignore case, so "Content-Length" and "content-length" must both match.
bool reportCallsIsContentLength(const std::string& name) {
  static constexpr std::string_view contentLength = "content-length";
  // Only the left side is lowered, so the constant has to stay in lower case. Lengths must agree
  // too, so a longer name with the same start does not match. The cast matters because
  // std::tolower is undefined for negative char values.
  return std::ranges::equal(name, contentLength,
                            [](char a, char b) { return std::tolower(static_cast<unsigned char>(a)) == b; });
}

}  // namespace

// The answer carries the uploads that putReportAttachment takes, so this call comes before any
// attachment is sent.
ServiceResult<ReportCreated> HttpsReportCalls::createReport(const std::string& accessToken,
                                                            const ReportRequest& request) {
  return https_.call<ReportCreated>("POST", "v1/reports", Wire::reportBody(request), accessToken,
                                    Wire::reportCreatedAnswer);
}

// Names the attachment by id only and sends no bytes, so it belongs after putReportAttachment has
// succeeded.
ServiceDone HttpsReportCalls::completeReportAttachment(const std::string& accessToken, const base::UUID& reportID,
                                                       const base::UUID& attachmentID) {
  return https_.sendIgnoringAnswer("POST",
                                   reportPath(reportID) + "/attachments/" + Wire::idText(attachmentID) + "/complete",
                                   std::nullopt, accessToken);
}

// An absent text does not skip the call: it is passed to Wire::reportTranscript and the PUT is
// still made.
ServiceDone HttpsReportCalls::putReportTranscript(const std::string& accessToken, const base::UUID& reportID,
                                                  const std::optional<std::string>& text) {
  return https_.sendIgnoringAnswer("PUT", reportPath(reportID) + "/transcript", Wire::reportTranscript(text),
                                   accessToken);
}

// Sends one attachment to its storage address. It builds its own request because putToStorage
// sends no headers, while an upload brings some that must go with it.
ServiceDone HttpsReportCalls::putReportAttachment(const base::Bytes& bytes, const ReportCreated::Upload& upload) {
  // The wire reading lets only https addresses through; checked again here, since an upload can
  // also be built elsewhere.
  if (!base::isHttpsAddress(upload.url)) return serviceUnreachable();
  ServiceRequest request{"PUT", upload.url, {}, base::ByteView(bytes), TransferKind::part, AnswerLimits::storageReply};
  // The upload's headers are copied in their order, except a content length, so the request never
  // states a length apart from its own body.
  for (const auto& [name, value] : upload.headers)
    if (!reportCallsIsContentLength(name)) request.headers.emplace_back(name, value);
  auto outcome = https_.perform(request);
  // Covers both no answer at all and a 5xx, so a 503 from storage reads as unreachable while a 403
  // falls through to the refusal below.
  if (!outcome || outcome->status >= 500) return serviceUnreachable();
  if (outcome->status >= 200 && outcome->status <= 299) return {};
  // Redirects land here as well as 4xx answers; the status is kept so the caller can tell them
  // apart.
  return std::unexpected(ServiceError(ServiceRefused{outcome->status, "storage.refused", std::nullopt}));
}

// Without a moment the path has no query at all; with one, `before` asks for an older stretch of
// the list.
ServiceResult<ReportList> HttpsReportCalls::reports(const std::string& accessToken,
                                                    const std::optional<ReportMoment>& before) {
  std::string path = "v1/reports";
  // The moment's text holds digits, "-", ":", "." and "T"/"Z" only: nothing to escape in a query.
  if (before) path += "?before=" + Wire::momentText(*before);
  return https_.call<ReportList>("GET", path, std::nullopt, accessToken, Wire::reportListAnswer);
}

ServiceResult<ReportDetail> HttpsReportCalls::report(const std::string& accessToken, const base::UUID& id) {
  return https_.call<ReportDetail>("GET", reportPath(id), std::nullopt, accessToken, Wire::reportDetailAnswer);
}

// Unlike in `reports`, the `before` id is required, so this call cannot ask for messages without a
// starting point.
ServiceResult<ReportMessagesPage> HttpsReportCalls::reportMessages(const std::string& accessToken, const base::UUID& id,
                                                                   const base::UUID& before) {
  return https_.call<ReportMessagesPage>("GET", reportPath(id) + "/messages?before=" + Wire::idText(before),
                                         std::nullopt, accessToken, Wire::reportMessagesAnswer);
}

// The client id comes from the caller and is not made here, so repeating the call with the same
// arguments sends the same id again.
ServiceResult<ReportMessage> HttpsReportCalls::addReportMessage(const std::string& accessToken, const base::UUID& id,
                                                                const base::UUID& clientID, const std::string& body) {
  return https_.call<ReportMessage>("POST", reportPath(id) + "/messages", Wire::reportNewMessage(clientID, body),
                                    accessToken, Wire::reportMessageAnswer);
}

ServiceDone HttpsReportCalls::markReportSeen(const std::string& accessToken, const base::UUID& id) {
  return https_.sendIgnoringAnswer("POST", reportPath(id) + "/seen", std::nullopt, accessToken);
}

// Deletes the report's own path; success means only that the request step reported no error, as
// the answer's body is not read.
ServiceDone HttpsReportCalls::withdrawReport(const std::string& accessToken, const base::UUID& id) {
  return https_.sendIgnoringAnswer("DELETE", reportPath(id), std::nullopt, accessToken);
}

ServiceResult<std::vector<UnseenReport>> HttpsReportCalls::unseenReports(const std::string& accessToken) {
  return https_.call<std::vector<UnseenReport>>("GET", "v1/reports/unseen", std::nullopt, accessToken,
                                                Wire::unseenReportsAnswer);
}

// Reads an attachment from storage without the access token. An empty optional means storage
// answered but the bytes were refused or too large.
ServiceResult<std::optional<base::Bytes>> HttpsReportCalls::reportAttachment(const std::string& url,
                                                                             std::int64_t mostBytes) {
  // An address that is not https fails before any request is made, and the caller sees it as
  // unreachable.
  if (!base::isHttpsAddress(url)) return serviceUnreachable();
  // A negative limit becomes 0 instead of reaching the transport.
  ServiceRequest request{"GET", url, {}, std::nullopt, TransferKind::part, std::max<std::int64_t>(mostBytes, 0)};
  auto outcome = https_.perform(request);
  if (!outcome || outcome->status >= 500) return serviceUnreachable();
  if (outcome->status < 200 || outcome->status > 299 || outcome->bodyOverLimit) return std::optional<base::Bytes>();
  return std::optional(std::move(outcome->body));
}

// Reads the same settings path as the usage setting, but with its own reader, so each picks its
// own value from the answer.
ServiceResult<bool> HttpsReportCalls::reportEmails(const std::string& accessToken) {
  return https_.call<bool>("GET", "v1/account/settings", std::nullopt, accessToken, Wire::reportSettingsAnswer);
}

// Returns what the service answers, which need not equal `on`.
ServiceResult<bool> HttpsReportCalls::setReportEmails(const std::string& accessToken, bool on) {
  return https_.call<bool>("PUT", "v1/account/settings", Wire::reportSettings(on), accessToken,
                           Wire::reportSettingsAnswer);
}

}  // namespace tallowmere
