// The double's intake of problem reports: creation with declared attachments, their uploads and
// completion against size and MD5, the transcript, and the reads of stored attachments.

#include <algorithm>
#include <chrono>
#include <mutex>

#include "base/Digest.hpp"
#include "base/Hex.hpp"
#include "core/Formatting/WhiteSpaceTrim.hpp"
#include "core/Service/ProblemReportWire.hpp"
#include "core/Service/Wire.hpp"
#include "core/ServiceRules/AccountRules.hpp"
#include "core/ServiceRules/ObjectRules.hpp"
#include "core/ServiceRules/RequestPeer.hpp"
#include "core/ServiceRules/ServiceRules.hpp"

namespace tallowmere {

namespace {

// Takes in problem reports with their attachments and serves the attachments back. Creating a
// report stores its declared attachments and hands out an upload address for each; a put parks the
// bytes unchecked, and completion compares them with the declared size and MD5 before they become
// the attachment's data. Until then a read does not find them. The report tables hold the state
// these calls share, and a repeated create, complete or transcript call is answered without doing
// its work twice.
struct ReportIntakeRule {
  std::vector<std::string> types;
  // Limit for one attachment; maxCount is the limit for its kind within one report.
  std::int64_t maxBytes = 0;
  std::int64_t maxCount = 0;
};

const ReportIntakeRule& reportIntakeRule(ReportAttachmentKind kind) {
  static const ReportIntakeRule audio{{"audio/mp4"}, 8'388'608, 1};
  static const ReportIntakeRule image{{"image/png", "image/jpeg"}, 10'485'760, 10};
  static const ReportIntakeRule diagnostics{{"application/json"}, 5'242'880, 1};
  switch (kind) {
    case ReportAttachmentKind::audio:
      return audio;
    case ReportAttachmentKind::image:
      return image;
    case ReportAttachmentKind::diagnostics:
      return diagnostics;
  }
  // Reached by a value outside the cases above, so a kind added without a case would get the
  // diagnostics limits.
  return diagnostics;
}

ServiceDone reportIntakeCheckAttachments(const std::vector<ReportAttachmentDeclared>& attachments) {
  std::map<ReportAttachmentKind, std::int64_t> counts;
  for (const auto& attachment : attachments) {
    const ReportIntakeRule& rule = reportIntakeRule(attachment.kind);
    if (std::ranges::find(rule.types, attachment.contentType) == rule.types.end())
      return rulesRefusal(400, "report.attachment_type");
    // Both limits are inclusive: a tenth image passes and an eleventh is refused. Too many
    // attachments answer with the same code as one that is too large.
    if (attachment.bytes > rule.maxBytes || ++counts[attachment.kind] > rule.maxCount)
      return rulesRefusal(400, "report.attachment_too_large");
  }
  return {};
}

bool reportIntakeDeclares(const ReportRequest& request, ReportAttachmentKind kind) {
  return std::ranges::any_of(request.attachments, [&](const auto& a) { return a.kind == kind; });
}

// Ordinals count per kind from 1, in request order.
std::vector<RulesReportAttachment> reportIntakeAttachments(const std::vector<ReportAttachmentDeclared>& declared) {
  std::map<ReportAttachmentKind, std::int64_t> ordinals;
  std::vector<RulesReportAttachment> out;
  // For an image, an audio and another image the ordinals are 1, 1 and 2. The data starts empty
  // and is set on completion.
  for (const auto& one : declared) out.push_back({base::UUID::random(), one, ++ordinals[one.kind], std::nullopt});
  return out;
}

// "<report id>/<token>" after the report base: the report, and the digest of the token that names
// one of its attachments.
std::optional<std::pair<base::UUID, std::string>> reportIntakeUploadPath(std::string_view address,
                                                                         std::string_view base) {
  if (!address.starts_with(base)) return std::nullopt;
  std::string_view path = address.substr(base.size());
  const auto slash = path.find('/');
  // An address without a slash, or with nothing after it, names no attachment. The first slash
  // splits the path.
  if (slash == std::string_view::npos || slash + 1 == path.size()) return std::nullopt;
  auto report = Wire::id(path.substr(0, slash));
  if (!report) return std::nullopt;
  return std::pair(*report, tokenDigest(path.substr(slash + 1)));
}

}  // namespace

// Must be given the report held in the table, not a copy: the digests written here are what
// putReportAttachment later matches.
ReportCreated ServiceRules::created(RulesReport& report) {
  ReportCreated out{report.id, SupportID::text(report.number), report.status, {}};
  for (auto& attachment : report.attachments) {
    std::optional<ReportCreated::Upload> upload;
    // An address of its own for each answer, as a read's: only the last one handed out puts.
    if (!attachment.data) {
      const std::string token = rulesToken();
      attachment.uploadDigest = tokenDigest(token);
      upload = ReportCreated::Upload{reportBase_ + Wire::idText(report.id) + "/" + token,
                                     {{"content-type", attachment.declared.contentType},
                                      {"content-length", std::to_string(attachment.declared.bytes)}}};
    }
    // An attachment that already has its data is listed without an upload, so a client repeating
    // the call sees what is left to send.
    out.attachments.push_back(
        {attachment.id, attachment.declared.kind, attachment.ordinal, attachment.data.has_value(), std::move(upload)});
  }
  return out;
}

ServiceResult<ReportCreated> RulesReportDesk::createReport(const std::string& accessToken,
                                                           const ReportRequest& request) {
  gate_.answerDelay();
  if (auto logged = gate_.take("POST", "/v1/reports", Wire::reportBody(request)); !logged)
    return std::unexpected(logged.error());
  return gate_.deliveredToCaller(accessToken, true, [&](const RulesGate::Caller& who) -> ServiceResult<ReportCreated> {
    if (auto refusal = gate_.ruleKnobs().reportRefusal()) return rulesRefusal(400, *refusal);
    // A client id already used by this account returns the stored report with fresh upload
    // addresses. This comes before validation and the rate limits, so repeating a create neither
    // makes a second report nor is refused for its rate.
    for (const auto& [id, report] : host_.reportTables().reportsByID)
      if (report.accountID == who.accountID && report.clientID == request.clientID)
        return host_.created(host_.reportTables().reportsByID.at(id));
    if (auto checked = reportIntakeCheckAttachments(request.attachments); !checked)
      return std::unexpected(checked.error());
    // Text of white space alone is accepted if audio or an image is declared; diagnostics alone do
    // not make a report.
    if (trimmedOfWhiteSpace(request.text).empty() && !reportIntakeDeclares(request, ReportAttachmentKind::audio) &&
        !reportIntakeDeclares(request, ReportAttachmentKind::image))
      return rulesRefusal(400, "report.empty");
    const RulesMoment now = gate_.now();
    // Counts the account's reports in a sliding hour; one made exactly an hour ago no longer
    // counts.
    const auto recent = std::ranges::count_if(host_.reportTables().reportsByID, [&](const auto& entry) {
      return entry.second.accountID == who.accountID && entry.second.createdAt > now - std::chrono::hours(1);
    });
    // The wait given is a full hour, however soon the oldest report leaves the window.
    if (recent >= ServiceRules::reportsPerHour) return rulesRefusal(429, "report.rate_limited", 3600);
    // This second limit goes by the requesting peer, not the account, and putReportAttachment
    // draws on the same window.
    if (const auto wait = host_.reportTables().intakeWindow.admit(RequestPeer::current(), now))
      return rulesRefusal(429, "report.rate_limited", *wait);

    RulesReport report;
    report.id = base::UUID::random();
    report.accountID = who.accountID;
    report.clientID = request.clientID;
    // Numbers are taken after all the refusals, so a refused report uses none.
    report.number = ++host_.reportTables().reportNumber;
    report.request = request;
    report.createdAt = now;
    report.attachments = reportIntakeAttachments(request.attachments);
    // A transcript is awaited only when the client expects one and audio is declared with it.
    report.transcriptState =
        request.transcriptExpected && reportIntakeDeclares(request, ReportAttachmentKind::audio) ? "pending" : "none";
    report.history.push_back({ReportStatus::received, true, now});
    auto& stored = host_.reportTables().reportsByID.emplace(report.id, std::move(report)).first->second;
    // Passes the stored report, since the local one has been moved from.
    return host_.created(stored);
  });
}

// Takes no access token: the token in the address picks the attachment. Size and MD5 are left to
// completion.
ServiceDone RulesReportDesk::putReportAttachment(const base::Bytes& bytes, const ReportCreated::Upload& upload) {
  if (auto logged = gate_.take("PUT", "storage", std::nullopt); !logged) return logged;
  std::lock_guard held(gate_.lock());
  if (gate_.ruleKnobs().takeReportUploadExpiry()) return rulesRefusal(403, "storage.refused");
  auto ids = reportIntakeUploadPath(upload.url, host_.reportBase());
  // An address that does not parse ends as an unknown report, so ids is known to be set wherever
  // it is read below.
  auto report = ids ? host_.reportTables().reportsByID.find(ids->first) : host_.reportTables().reportsByID.end();
  if (report == host_.reportTables().reportsByID.end()) return rulesRefusal(403, "storage.refused");
  const auto& attachments = report->second.attachments;
  // An empty digest marks an attachment that has been given no address, and it must not match.
  auto attachment = std::ranges::find_if(
      attachments, [&](const auto& a) { return !a.uploadDigest.empty() && a.uploadDigest == ids->second; });
  if (attachment == attachments.end()) return rulesRefusal(403, "storage.refused");
  if (const auto wait = host_.reportTables().intakeWindow.admit(RequestPeer::current(), gate_.now()))
    return rulesRefusal(429, "report.rate_limited", *wait);
  // A later put replaces the parked bytes; data already set by completion is not touched.
  host_.reportTables().reportUploads.insert_or_assign(attachment->id, SharedBytes(bytes));
  return {};
}

ServiceDone RulesReportDesk::completeReportAttachment(const std::string& accessToken, const base::UUID& reportID,
                                                      const base::UUID& attachmentID) {
  if (auto logged = gate_.take("POST", "/v1/reports/:id/attachments/:attachmentId/complete", std::nullopt); !logged)
    return logged;
  return gate_.deliveredToCaller(accessToken, true, [&](const RulesGate::Caller& who) -> ServiceDone {
    auto* report = ownRow(host_.reportTables().reportsByID, reportID, who.accountID);
    if (!report) return rulesRefusal(404, "report.not_found");
    auto& attachments = report->attachments;
    auto attachment = std::ranges::find(attachments, attachmentID, &RulesReportAttachment::id);
    if (attachment == attachments.end()) return rulesRefusal(404, "report.not_found");
    // Completing twice succeeds without checking the bytes again.
    if (attachment->data) return {};
    auto uploaded = host_.reportTables().reportUploads.find(attachmentID);
    if (uploaded == host_.reportTables().reportUploads.end()) return rulesRefusal(409, "report.attachment_missing");
    const base::Bytes bytes = uploaded->second.copy();
    // On a mismatch the parked bytes are dropped, so another completion answers 409 until new
    // bytes are put. The address still works for that, as its digest is kept.
    if (std::ssize(bytes) != attachment->declared.bytes || ReportChecksum::md5(bytes) != attachment->declared.md5) {
      host_.reportTables().reportUploads.erase(uploaded);
      return rulesRefusal(422, "report.attachment_mismatch");
    }
    attachment->data = uploaded->second;
    return {};
  });
}

ServiceDone RulesReportDesk::putReportTranscript(const std::string& accessToken, const base::UUID& reportID,
                                                 const std::optional<std::string>& text) {
  if (auto logged = gate_.take("PUT", "/v1/reports/:id/transcript", Wire::reportTranscript(text)); !logged)
    return logged;
  return gate_.deliveredToCaller(accessToken, true, [&](const RulesGate::Caller& who) -> ServiceDone {
    auto* report = ownRow(host_.reportTables().reportsByID, reportID, who.accountID);
    if (!report) return rulesRefusal(404, "report.not_found");
    RulesReport& stored = *report;
    // The first answer stands: once the state is "attached" or "unavailable", later calls succeed
    // and change nothing. A call without text settles the state too, so a transcript sent after it
    // is not stored.
    if (stored.transcriptState == "pending" || stored.transcriptState == "none") {
      stored.transcriptState = text ? "attached" : "unavailable";
      stored.transcriptText = text;
    }
    return {};
  });
}

ServiceResult<std::optional<base::Bytes>> RulesReportDesk::reportAttachment(const std::string& url,
                                                                            std::int64_t mostBytes) {
  if (auto logged = gate_.take("GET", "storage", std::nullopt); !logged) return std::unexpected(logged.error());
  std::lock_guard held(gate_.lock());
  // "read/<token>": the token was handed to the report's owner with its page; an id reads nothing.
  auto token = storageTokenOf(url, host_.reportBase() + "read/");
  // Reads are looked up by the token's digest, as uploads are.
  auto read =
      token ? host_.reportTables().reportReads.find(tokenDigest(*token)) : host_.reportTables().reportReads.end();
  if (read == host_.reportTables().reportReads.end()) return std::optional<base::Bytes>();
  for (const auto& [id, report] : host_.reportTables().reportsByID) {
    // The read names an account and an attachment but is not used to find a report directly, so
    // the account's reports are searched for the attachment.
    if (report.accountID != read->second.accountID) continue;
    auto attachment = std::ranges::find(report.attachments, read->second.attachmentID, &RulesReportAttachment::id);
    if (attachment == report.attachments.end() || !attachment->data) continue;
    // An attachment over the caller's limit gives an empty value, not a cut one. A negative limit
    // counts as 0.
    if (std::ssize(*attachment->data) > std::max<std::int64_t>(mostBytes, 0)) return std::optional<base::Bytes>();
    return std::optional(attachment->data->copy());
  }
  return std::optional<base::Bytes>();
}

}  // namespace tallowmere
