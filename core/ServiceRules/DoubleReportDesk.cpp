/*
 * Reads and changes the double's problem reports directly, with no bearer token: it copies them
 * out, plants ready-made ones, trims unfinished attachments and acts as the staff. The methods
 * share `service_.reports_` and hold the service's one lock from their first line to their return.
 * A staff reply or status change also sets `changedAt` and `change`, and that is what makes
 * `isChanged()` true until the owner's `seenAt` catches up. The methods given a report id do
 * nothing when no report has it.
 */
#include "core/ServiceRules/DoubleReportDesk.hpp"

#include <algorithm>
#include <chrono>
#include <mutex>

#include "base/Digest.hpp"
#include "base/Hex.hpp"
#include "core/Service/ProblemReportWire.hpp"
#include "core/Service/ReportsWire.hpp"
#include "core/Service/Wire.hpp"
#include "core/ServiceRules/AccountRules.hpp"
#include "core/ServiceRules/ObjectRules.hpp"
#include "core/ServiceRules/ReportWords.hpp"
#include "core/ServiceRules/ServiceRules.hpp"

namespace tallowmere {

// The list is a copy, so the caller can go through it after the lock is released. Newest comes
// first, and reports with the same `createdAt` keep the order the table gave them.
std::vector<DoubleReport> DoubleReportDesk::heldReports() const {
  std::lock_guard held(service_.lock_);
  std::vector<DoubleReport> out;
  for (const auto& [id, report] : service_.reports_.reportsByID) out.push_back(report);
  std::ranges::stable_sort(out, std::greater<>(), &DoubleReport::createdAt);
  return out;
}

// Pending means `data` is not set yet. What remains keeps its ordinal: dropping a pending second
// image of three leaves 1 and 3, and `request.attachments` still lists what was declared.
void DoubleReportDesk::dropPendingReportAttachments(const base::UUID& reportID) {
  std::lock_guard held(service_.lock_);
  if (auto report = service_.reports_.reportsByID.find(reportID); report != service_.reports_.reportsByID.end())
    std::erase_if(report->second.attachments, [](const auto& attachment) { return !attachment.data; });
}

std::optional<base::UUID> DoubleReportDesk::seedReport(const std::string& email, const std::string& text,
                                                       ReportStatus status, std::optional<DoubleMoment> createdAt,
                                                       bool withAudio, const std::vector<base::Bytes>& images) {
  std::lock_guard held(service_.lock_);
  auto account = service_.accountIDAt(email);
  if (!account) return std::nullopt;
  DoubleReport report;
  report.id = base::UUID::random();
  report.accountID = *account;
  // Counted up after the account is found, so an unknown e-mail uses up no number; from the
  // starting 1000 the first report gets 1001.
  report.number = ++service_.reports_.reportNumber;
  report.createdAt = createdAt.value_or(service_.now_());
  report.status = status;
  if (withAudio)
    report.attachments.push_back(
        {base::UUID::random(), {ReportAttachmentKind::audio, "audio/mp4", 1, ""}, 1, SharedBytes(base::Bytes(1, 0))});
  // Ordinals run per kind, so images count apart from the audio: one recording and two images get
  // 1, 1 and 2.
  std::int64_t ordinal = 0;
  for (const auto& image : images)
    report.attachments.push_back({base::UUID::random(),
                                  {ReportAttachmentKind::image, "image/png", std::ssize(image), ""},
                                  ++ordinal,
                                  SharedBytes(image)});
  report.request.clientID = report.clientID = base::UUID::random();
  report.request.text = text;
  report.request.build = 1;
  report.request.appVersion = "0.0.0";
  report.request.deviceModel = "Mac";
  report.request.osVersion = "26.0";
  report.request.wordsVersion = 1;
  for (const auto& attachment : report.attachments) report.request.attachments.push_back(attachment.declared);
  // The history opens with the owner's own `received`; a report seeded with another status gets a
  // staff entry at the same moment. `changedAt` stays unset, so the report does not count as
  // changed.
  report.history.push_back({ReportStatus::received, true, report.createdAt});
  if (status != ReportStatus::received) report.history.push_back({status, false, report.createdAt});
  // Copied out first, because the report is moved into the table before the id is returned.
  const base::UUID id = report.id;
  service_.reports_.reportsByID.emplace(id, std::move(report));
  return id;
}

void DoubleReportDesk::replyToReport(const base::UUID& reportID, const std::string& body) {
  std::lock_guard held(service_.lock_);
  auto report = service_.reports_.reportsByID.find(reportID);
  if (report == service_.reports_.reportsByID.end()) return;
  report->second.messages.push_back({base::UUID::random(), base::UUID::random(), false, body, service_.now_()});
  report->second.changedAt = service_.now_();
  // Replaces the kind of an earlier staff action, seen or not: a status change followed by a reply
  // leaves `reply`.
  report->second.change = ReportChange::reply;
}

void DoubleReportDesk::setReportStatus(const base::UUID& reportID, ReportStatus status,
                                       const std::optional<ReportFix>& fix) {
  std::lock_guard held(service_.lock_);
  auto report = service_.reports_.reportsByID.find(reportID);
  if (report == service_.reports_.reportsByID.end()) return;
  report->second.status = status;
  // With no fix given, one set earlier stays, so a later status change does not erase it.
  if (fix) report->second.fix = fix;
  report->second.history.push_back({status, false, service_.now_()});
  report->second.changedAt = service_.now_();
  report->second.change = ReportChange::status;
}

}  // namespace tallowmere
