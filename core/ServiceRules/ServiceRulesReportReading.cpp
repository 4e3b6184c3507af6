// The double's reading side of problem reports: the person's list, a report's page, older
// messages, replies, the seen mark, withdrawal, unseen changes, the e-mail preference, and the
// staff side that answers and changes reports.

#include <algorithm>
#include <mutex>
#include <utility>

#include "core/Service/ProblemReportWire.hpp"
#include "core/Service/ReportsWire.hpp"
#include "core/ServiceRules/AccountRules.hpp"
#include "core/ServiceRules/ReportWords.hpp"
#include "core/ServiceRules/RulesAccounts.hpp"
#include "core/ServiceRules/ServiceRules.hpp"

namespace tallowmere {

namespace {

// Answers an account's requests about its own problem reports from tables held in memory. Each
// desk method, except the one that reads the e-mail preference, first hands its request to
// gate_.take, whose error ends the call, and then does its work in a callback run under the gate's
// lock. Inside that callback reportReader or ownReport turns the access token into an account or a
// report, so the pointers they lead to are used only while the lock is held. The functions summary
// and detail shape a stored report into an answer, and isChanged decides what counts as unseen.
ReportMessage reportReadingMessage(const RulesReportMessage& message) {
  return ReportMessage{message.id, message.byPerson ? ReportAuthor::you : ReportAuthor::tallowmere, message.body,
                       message.at};
}

}  // namespace

// The knob is asked before the token, so while report reads are locked even a bad token gets the
// 403. Because ownReport goes through here, that knob stops replies, seen marks and withdrawals as
// well as reads.
ServiceResult<base::UUID> ServiceRules::reportReader(const std::string& accessToken) {
  if (knobs_->reportReadsLocked()) return rulesRefusal(403, "keys.records_locked");
  auto who = caller(accessToken, false);
  if (!who) return std::unexpected(who.error());
  return who->accountID;
}

// The pointer leads into the table's own entry, so a change made through it is stored at once. It
// must not be used after that report is erased or after the lock is let go.
ServiceResult<RulesReport*> ServiceRules::ownReport(const std::string& accessToken, const base::UUID& reportID) {
  auto reader = reportReader(accessToken);
  if (!reader) return std::unexpected(reader.error());
  auto report = reports_.reportsByID.find(reportID);
  // Another account's report reads exactly as a missing one.
  if (report == reports_.reportsByID.end() || report->second.accountID != *reader)
    return rulesRefusal(404, "report.not_found");
  return &report->second;
}

// The audio flag goes by the declared kind, so a report counts as having audio even while that
// attachment's data is still absent.
ReportSummary ServiceRules::summary(const RulesReport& report) const {
  return ReportSummary{
      report.id,
      SupportID::text(report.number),
      report.createdAt,
      ReportWords::firstWords(report.request.text, firstWordsLength),
      std::ranges::any_of(report.attachments,
                          [](const auto& a) { return a.declared.kind == ReportAttachmentKind::audio; }),
      report.status,
      report.fix,
      report.isChanged()};
}

// Leaves the report as it is but adds to the reportReads table, which is why it is not const and
// has to run under the lock.
ReportDetail ServiceRules::detail(const RulesReport& report) {
  ReportDetail out;
  out.id = report.id;
  out.supportID = SupportID::text(report.number);
  out.createdAt = report.createdAt;
  out.build = report.request.build;
  out.appVersion = report.request.appVersion;
  out.text = report.request.text;
  out.status = report.status;
  out.fixed = report.fix;
  for (const auto& attachment : report.attachments) {
    std::optional<std::string> url;
    // An attachment whose data has not arrived is still listed, with no address.
    if (attachment.data) {
      // A read address of its own for each answer, bound to the owner: the id alone reads nothing.
      std::string token = rulesToken();
      // The table keeps only the token's digest. The token itself goes out in the address and is
      // not stored here.
      reports_.reportReads.insert_or_assign(tokenDigest(token), RulesReportRead{report.accountID, attachment.id});
      url = reportBase_ + "read/" + token;
    }
    out.attachments.push_back({attachment.id, attachment.declared.kind, attachment.ordinal,
                               attachment.declared.contentType, attachment.declared.bytes, std::move(url)});
  }
  // The cap keeps the start from falling before the first message when there are fewer than a
  // page. With a page of 20 and 50 messages, the loop would begin at the 31st and end with the
  // newest.
  const auto shown = std::min<std::ptrdiff_t>(std::ssize(report.messages), messagesPerPage);
  for (auto message = report.messages.end() - shown; message != report.messages.end(); ++message)
    out.messages.push_back(reportReadingMessage(*message));
  // A list of exactly one page has nothing older, hence the strict comparison.
  out.olderMessages = std::ssize(report.messages) > messagesPerPage;
  for (const auto& change : report.history) out.history.push_back({change.status, change.byPerson, change.at});
  // True for a report with no messages too. withdrawReport applies the same test, so the two must
  // change together or the page would offer a withdrawal that is then refused.
  out.canWithdraw = std::ranges::all_of(report.messages, &RulesReportMessage::byPerson);
  return out;
}

ServiceResult<ReportList> RulesReportDesk::reports(const std::string& accessToken,
                                                   const std::optional<ReportMoment>& before) {
  gate_.answerDelay();
  if (auto logged = gate_.take("GET", "/v1/reports", std::nullopt); !logged) return std::unexpected(logged.error());
  return gate_.deliveredUnderLock([&]() -> ServiceResult<ReportList> {
    auto reader = host_.reportReader(accessToken);
    if (!reader) return std::unexpected(reader.error());
    std::vector<const RulesReport*> own;
    ReportList list;
    for (const auto& [id, report] : host_.reportTables().reportsByID) {
      if (report.accountID != *reader) continue;
      // Counted before the date filter and the page cut, so the number covers all the account's
      // reports and does not depend on which page was asked for.
      if (report.isChanged()) ++list.unseen;
      if (!before || report.createdAt < *before) own.push_back(&report);
    }
    // Newest first; two made at the same moment by their numbers, the later first, so that the list
    // comes in one order every time (the reports are held by their random ids).
    std::ranges::sort(own, std::greater<>(), [](const RulesReport* r) { return std::pair{r->createdAt, r->number}; });
    // The cut follows the sort so that the newest stay. The size test matters: resize would fill a
    // shorter list with null pointers, and the next loop dereferences each one.
    if (std::ssize(own) > ServiceRules::reportsPerPage) own.resize(ServiceRules::reportsPerPage);
    for (const auto* report : own) list.reports.push_back(host_.summary(*report));
    return list;
  });
}

// Reading a report does not mark it as seen; that takes a call to markReportSeen. Each read hands
// out new attachment addresses.
ServiceResult<ReportDetail> RulesReportDesk::report(const std::string& accessToken, const base::UUID& id) {
  gate_.answerDelay();
  if (auto logged = gate_.take("GET", "/v1/reports/:id", std::nullopt); !logged) return std::unexpected(logged.error());
  return gate_.deliveredUnderLock([&]() -> ServiceResult<ReportDetail> {
    auto report = host_.ownReport(accessToken, id);
    if (!report) return std::unexpected(report.error());
    return host_.detail(**report);
  });
}

ServiceResult<ReportMessagesPage> RulesReportDesk::reportMessages(const std::string& accessToken, const base::UUID& id,
                                                                  const base::UUID& before) {
  if (auto logged = gate_.take("GET", "/v1/reports/:id/messages", std::nullopt); !logged)
    return std::unexpected(logged.error());
  return gate_.deliveredUnderLock([&]() -> ServiceResult<ReportMessagesPage> {
    auto report = host_.ownReport(accessToken, id);
    if (!report) return std::unexpected(report.error());
    const auto& messages = (*report)->messages;
    auto at = std::ranges::find(messages, before, &RulesReportMessage::id);
    // An id that is not among this report's messages gives an empty page, not an error.
    if (at == messages.end()) return ReportMessagesPage{};
    const auto position = at - messages.begin();
    ReportMessagesPage out;
    // Copies the page that ends just before the given message, oldest first. With a page of 20 and
    // the message at index 25, it copies 5 to 24 and older is true; at index 20 it copies 0 to 19
    // and older is false.
    for (auto i = std::max<std::ptrdiff_t>(0, position - ServiceRules::messagesPerPage); i < position; ++i)
      out.messages.push_back(reportReadingMessage(messages[static_cast<std::size_t>(i)]));
    out.older = position > ServiceRules::messagesPerPage;
    return out;
  });
}

ServiceResult<ReportMessage> RulesReportDesk::addReportMessage(const std::string& accessToken, const base::UUID& id,
                                                               const base::UUID& clientID, const std::string& body) {
  if (auto logged = gate_.take("POST", "/v1/reports/:id/messages", Wire::reportNewMessage(clientID, body)); !logged)
    return std::unexpected(logged.error());
  return gate_.deliveredUnderLock([&]() -> ServiceResult<ReportMessage> {
    auto found = host_.ownReport(accessToken, id);
    if (!found) return std::unexpected(found.error());
    RulesReport& report = **found;
    // The client's id marks a repeated send. The repeat gets the stored message back, with its
    // first body and moment, and neither adds a message nor reopens a closed report.
    auto earlier = std::ranges::find(report.messages, clientID, &RulesReportMessage::clientID);
    if (earlier != report.messages.end()) return reportReadingMessage(*earlier);  // sent once only
    report.messages.push_back({base::UUID::random(), clientID, true, body, gate_.now()});
    // A new reply to a closed report puts it back to received, and the history records that the
    // person caused it. In any other status the reply leaves status and history alone.
    if (report.status == ReportStatus::closed) {
      report.status = ReportStatus::received;
      report.history.push_back({ReportStatus::received, true, gate_.now()});
    }
    return reportReadingMessage(report.messages.back());
  });
}

// Each call moves seenAt to the present moment, so marking twice does no harm. The change itself
// stays recorded on the report.
ServiceDone RulesReportDesk::markReportSeen(const std::string& accessToken, const base::UUID& id) {
  if (auto logged = gate_.take("POST", "/v1/reports/:id/seen", std::nullopt); !logged) return logged;
  return gate_.deliveredUnderLock([&]() -> ServiceDone {
    auto report = host_.ownReport(accessToken, id);
    if (!report) return std::unexpected(report.error());
    (*report)->seenAt = gate_.now();
    return {};
  });
}

ServiceDone RulesReportDesk::withdrawReport(const std::string& accessToken, const base::UUID& id) {
  if (auto logged = gate_.take("DELETE", "/v1/reports/:id", std::nullopt); !logged) return logged;
  return gate_.deliveredUnderLock([&]() -> ServiceDone {
    auto report = host_.ownReport(accessToken, id);
    if (!report) return std::unexpected(report.error());
    // One message from the other side is enough to refuse. The person's own follow-up messages do
    // not stand in the way.
    if (!std::ranges::all_of((*report)->messages, &RulesReportMessage::byPerson))
      return rulesRefusal(409, "report.has_reply");
    // This ends the life of the entry that report points to, so nothing may read through it from
    // here on.
    host_.reportTables().reportsByID.erase(id);
    return {};
  });
}

ServiceResult<std::vector<UnseenReport>> RulesReportDesk::unseenReports(const std::string& accessToken) {
  if (auto logged = gate_.take("GET", "/v1/reports/unseen", std::nullopt); !logged)
    return std::unexpected(logged.error());
  return gate_.deliveredUnderLock([&]() -> ServiceResult<std::vector<UnseenReport>> {
    auto reader = host_.reportReader(accessToken);
    if (!reader) return std::unexpected(reader.error());
    std::vector<const RulesReport*> changed;
    // Unlike the paged list, this one has no cut. The sort and the answer below dereference
    // changedAt, so isChanged may be true only for a report that has that moment set.
    for (const auto& [id, report] : host_.reportTables().reportsByID)
      if (report.accountID == *reader && report.isChanged()) changed.push_back(&report);
    std::ranges::sort(changed, std::greater<>(), [](const RulesReport* r) {
      return std::pair{*r->changedAt, r->number};
    });
    std::vector<UnseenReport> out;
    // A change with no recorded kind is given as a status change.
    for (const auto* report : changed)
      out.push_back({report->id, SupportID::text(report->number), report->change.value_or(ReportChange::status),
                     *report->changedAt});
    return out;
  });
}

// Takes the preference from the account settings answer, so an error there is passed on unchanged.
ServiceResult<bool> RulesReportDesk::reportEmails(const std::string& accessToken) {
  auto settings = host_.accountSettings(accessToken);
  if (!settings) return std::unexpected(settings.error());
  return settings->reportEmails;
}

ServiceResult<bool> RulesReportDesk::setReportEmails(const std::string& accessToken, bool on) {
  if (auto logged = gate_.take("PUT", "/v1/account/settings", Wire::reportSettings(on)); !logged)
    return std::unexpected(logged.error());
  return gate_.underLockAsAccount(accessToken, true, [&](AccountRules::Found& found) -> ServiceResult<bool> {
    // The account id comes from the account found under the lock. The first setting creates the
    // entry and later ones overwrite it.
    host_.reportTables().reportEmailsByAccount[found.account->id] = on;
    return on;
  });
}

}  // namespace tallowmere
