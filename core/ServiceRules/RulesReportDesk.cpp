/*
 * Plays the staff side of problem reports on the tables lent by the host: it lists, seeds, answers
 * and moves reports. Each method takes the gate's lock for its whole run. A reply or a new status
 * sets changedAt and change together, and RulesReport::isChanged compares that moment with seenAt
 * to tell whether the owner has news.
 */
#include "core/ServiceRules/RulesReportDesk.hpp"

#include <algorithm>
#include <chrono>
#include <mutex>
#include <utility>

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

// Reports are copied out under the lock, so the caller's list does not follow later changes. Two
// made at the same moment are ordered by number, 1002 before 1001.
std::vector<RulesReport> RulesReportDesk::heldReports() const {
  std::lock_guard held(gate_.lock());
  std::vector<RulesReport> out;
  for (const auto& [id, report] : host_.reportTables().reportsByID) out.push_back(report);
  std::ranges::sort(out, std::greater<>(), [](const RulesReport& r) { return std::pair{r.createdAt, r.number}; });
  return out;
}

// An attachment has data only once completed; the request's own list of declared attachments stays
// as it was.
void RulesReportDesk::dropPendingReportAttachments(const base::UUID& reportID) {
  std::lock_guard held(gate_.lock());
  if (auto report = host_.reportTables().reportsByID.find(reportID); report != host_.reportTables().reportsByID.end())
    std::erase_if(report->second.attachments, [](const auto& attachment) { return !attachment.data; });
}

std::optional<base::UUID> RulesReportDesk::seedReport(const std::string& email, const std::string& text,
                                                      ReportStatus status, std::optional<RulesMoment> createdAt,
                                                      bool withAudio, const std::vector<base::Bytes>& images) {
  std::lock_guard held(gate_.lock());
  auto account = gate_.accountIDAt(email);
  if (!account) return std::nullopt;
  RulesReport report;
  report.id = base::UUID::random();
  report.accountID = *account;
  // Raised before use: a counter at 1000 gives 1001. An address without an account has returned
  // above and uses up no number.
  report.number = ++host_.reportTables().reportNumber;
  report.createdAt = createdAt.value_or(gate_.now());
  report.status = status;
  if (withAudio)
    report.attachments.push_back(
        {base::UUID::random(), {ReportAttachmentKind::audio, "audio/mp4", 1, ""}, 1, SharedBytes(base::Bytes(1, 0))});
  // Images are numbered apart from audio, so the first image is 1 even beside an audio attachment.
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
  // The history begins with the owner's own sending; a seeded status other than received adds a
  // staff entry at the same moment. changedAt stays unset, so a seeded report does not count as
  // changed.
  report.history.push_back({ReportStatus::received, true, report.createdAt});
  if (status != ReportStatus::received) report.history.push_back({status, false, report.createdAt});
  const base::UUID id = report.id;
  host_.reportTables().reportsByID.emplace(id, std::move(report));
  return id;
}

void RulesReportDesk::replyToReport(const base::UUID& reportID, const std::string& body) {
  std::lock_guard held(gate_.lock());
  auto report = host_.reportTables().reportsByID.find(reportID);
  if (report == host_.reportTables().reportsByID.end()) return;
  report->second.messages.push_back({base::UUID::random(), base::UUID::random(), false, body, gate_.now()});
  report->second.changedAt = gate_.now();
  report->second.change = ReportChange::reply;
}

void RulesReportDesk::setReportStatus(const base::UUID& reportID, ReportStatus status,
                                      const std::optional<ReportFix>& fix) {
  std::lock_guard held(gate_.lock());
  auto report = host_.reportTables().reportsByID.find(reportID);
  if (report == host_.reportTables().reportsByID.end()) return;
  report->second.status = status;
  // Without a fix the one given earlier stays.
  if (fix) report->second.fix = fix;
  report->second.history.push_back({status, false, gate_.now()});
  report->second.changedAt = gate_.now();
  // Only the latest kind of change is kept, so a status set after a reply replaces it.
  report->second.change = ReportChange::status;
}

}  // namespace tallowmere
