/*
 * Translates problem-report traffic between JSON bytes and records, in both directions. The
 * readers hand the body to requestRecord and pass on none when it does not read, which lets a
 * caller refuse the request before touching any state. The answer builders copy the service's
 * records into wire records and let Wire::fieldsObject turn those into JSON. Nothing is kept
 * between calls, so the functions can be used in any order.
 */
#include "core/ServiceRules/RulesReportsWire.hpp"

#include "core/Service/Wire.hpp"
#include "core/Service/WireFieldCoding.hpp"
#include "core/Service/WireReader.hpp"
#include "core/ServiceRules/RulesWireReading.hpp"

namespace tallowmere::RulesWire {

using marlowgate::JSONObject;

std::optional<ReportRequest> reportBodyOf(base::ByteView body) { return requestRecord<ReportRequest>(body); }

std::optional<std::optional<std::string>> reportTranscriptOf(base::ByteView body) {
  auto read = requestRecord<ReportTranscriptBody>(body);
  // The outer none means the body did not read, while an engaged outer value holding none means
  // the transcript was declared unavailable. Callers must test the outer layer first.
  if (!read) return std::nullopt;
  if (read->state == ReportTranscriptGiven::unavailable) return std::optional<std::string>();
  // A transcript given without text becomes "", which stays distinct from the unavailable case
  // above.
  return std::optional(read->text.value_or(""));
}

std::optional<ReportNewMessage> reportNewMessageOf(base::ByteView body) {
  return requestRecord<ReportNewMessage>(body);
}

std::optional<bool> reportSettingsOf(base::ByteView body) {
  auto read = requestRecord<ReportEmailsSetting>(body);
  if (!read) return std::nullopt;
  return read->reportEmails;
}

JSONObject reportCreatedAnswer(const ReportCreated& created) {
  ReportCreatedAnswer answer{created.id, created.supportID, created.status, {}};
  for (const auto& attachment : created.attachments) {
    // Stays none for an attachment that came without an upload, so no address is made up for it.
    std::optional<ReportUploadRow> upload;
    if (attachment.upload) upload = ReportUploadRow{attachment.upload->url, attachment.upload->headers};
    answer.attachments.push_back({attachment.id, attachment.kind, attachment.ordinal,
                                  attachment.stored ? ReportAttachmentState::stored : ReportAttachmentState::pending,
                                  std::move(upload)});
  }
  return Wire::fieldsObject(answer);
}

JSONObject reportListAnswer(const ReportList& list) {
  return Wire::fieldsObject(ReportListAnswer{list.reports, list.unseen});
}

JSONObject reportDetailAnswer(const ReportDetail& detail) {
  ReportDetailAnswer answer{detail, {}, detail.messages, {}};
  // Here the state follows from the presence of a url, whereas the creation answer takes it from
  // the attachment's stored flag.
  for (const auto& attachment : detail.attachments)
    answer.attachments.push_back(
        {attachment, attachment.url ? ReportAttachmentState::stored : ReportAttachmentState::pending});
  // The history names no person: a change is told only as the reader's own or as the service's.
  for (const auto& change : detail.history)
    answer.history.push_back(
        {change.status, change.byPerson ? ReportAuthor::you : ReportAuthor::tallowmere, change.at});
  return Wire::fieldsObject(answer);
}

JSONObject reportMessagesAnswer(const ReportMessagesPage& page) {
  return Wire::fieldsObject(ReportMessagesAnswer{page.messages, page.older});
}

JSONObject reportMessageAnswer(const ReportMessage& message) { return Wire::fieldsObject(message); }

JSONObject unseenReportsAnswer(const std::vector<UnseenReport>& unseen) {
  // The count is taken from the list itself, so the two cannot disagree: three unseen reports give
  // 3, an empty list 0.
  return Wire::fieldsObject(UnseenReportsAnswer{static_cast<std::int64_t>(unseen.size()), unseen});
}

JSONObject settingsAnswer(bool usageReporting, bool reportEmails) {
  return Wire::fieldsObject(ReportEmailsSetting{usageReporting, reportEmails});
}

}  // namespace tallowmere::RulesWire
