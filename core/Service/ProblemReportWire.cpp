/*
 * Turns problem-report requests into JSON and the service's answers into the program's own report
 * types. Answers are read in two steps: recordAnswer fills a record shaped like the body, then the
 * function here moves its parts into the type callers use. Upload addresses and headers get a
 * further check on the way, because a later request is made from them.
 */
#include "core/Service/ProblemReportWire.hpp"

#include <string_view>

#include "base/HttpsAddress.hpp"
#include "base/Text.hpp"
#include "core/Service/Wire.hpp"
#include "core/Service/WireFieldCoding.hpp"
#include "core/Service/WireReader.hpp"

namespace tallowmere::Wire {

using marlowgate::JSONArray;
using marlowgate::JSONObject;
using marlowgate::JSONValue;

namespace {

// An attachment's upload as the created report gives it: none for an empty address; unreadable
// (false) for a header name or value that could not stand in a request, or an address that is not
// https.
bool reportWireUpload(const ReportUploadRow& row, std::optional<ReportCreated::Upload>& upload) {
  // Headers are checked before the address, so a bad one makes the row unreadable even when the
  // address is empty. A colon would end the name early and a line break would start another
  // header. The name "a:b" is refused, while the value "a:b" passes.
  for (const auto& [name, value] : row.headers)
    if (name.empty() || base::holdsASCIIControl(name) || name.find(':') != std::string::npos ||
        base::holdsASCIIControl(value))
      return false;
  // True with the upload left as none: the row was read and simply has nowhere to upload to.
  if (row.url.empty()) return true;
  if (!base::isHttpsAddress(row.url)) return false;
  upload = ReportCreated::Upload{row.url, row.headers};
  return true;
}

}  // namespace

JSONObject reportBody(const ReportRequest& request) { return fieldsObject(request); }

JSONObject reportTranscript(const std::optional<std::string>& text) {
  // Presence decides, not length: an empty string still counts as attached, and only an absent
  // text is unavailable.
  return fieldsObject(
      ReportTranscriptBody{text ? ReportTranscriptGiven::attached : ReportTranscriptGiven::unavailable, text});
}

JSONObject reportNewMessage(const base::UUID& clientID, const std::string& body) {
  return fieldsObject(ReportNewMessage{clientID, body});
}

// The same record reads the answer in reportSettingsAnswer; its first member is left unset when
// writing.
JSONObject reportSettings(bool reportEmails) { return fieldsObject(ReportEmailsSetting{std::nullopt, reportEmails}); }

std::optional<ReportCreated> reportCreatedAnswer(base::ByteView body) {
  auto answer = recordAnswer<ReportCreatedAnswer>(body);
  if (!answer) return std::nullopt;
  ReportCreated created{answer->id, std::move(answer->supportID), answer->status, {}};
  for (const auto& row : answer->attachments) {
    std::optional<ReportCreated::Upload> upload;
    // One unreadable upload spoils the whole answer: of three attachments with a bad second, none
    // are returned. A row without an upload is kept, with none in its place.
    if (row.upload && !reportWireUpload(*row.upload, upload)) return std::nullopt;
    // The state is narrowed to a yes or no, so any state but stored becomes false. Rows keep the
    // order of the answer.
    created.attachments.push_back(
        {row.id, row.kind, row.ordinal, row.state == ReportAttachmentState::stored, std::move(upload)});
  }
  return created;
}

std::optional<ReportList> reportListAnswer(base::ByteView body) {
  auto answer = recordAnswer<ReportListAnswer>(body);
  if (!answer) return std::nullopt;
  return ReportList{std::move(answer->reports), answer->unseen};
}

std::optional<ReportDetail> reportDetailAnswer(base::ByteView body) {
  auto answer = recordAnswer<ReportDetailAnswer>(body);
  if (!answer) return std::nullopt;
  // The detail is moved out first and then completed from the answer's other members, which that
  // move leaves untouched.
  ReportDetail detail = std::move(answer->detail);
  for (auto& row : answer->attachments) detail.attachments.push_back(std::move(row.attachment));
  detail.messages = std::move(answer->messages);
  // Any author other than "you" becomes false, so who else made the change is not kept.
  for (const auto& change : answer->history)
    detail.history.push_back({change.status, change.by == ReportAuthor::you, change.at});
  return detail;
}

std::optional<ReportMessagesPage> reportMessagesAnswer(base::ByteView body) {
  auto answer = recordAnswer<ReportMessagesAnswer>(body);
  if (!answer) return std::nullopt;
  // The flag or count of older messages is passed on beside the page, as the answer gave it.
  return ReportMessagesPage{std::move(answer->messages), answer->olderMessages};
}

std::optional<ReportMessage> reportMessageAnswer(base::ByteView body) { return recordAnswer<ReportMessage>(body); }

std::optional<std::vector<UnseenReport>> unseenReportsAnswer(base::ByteView body) {
  auto answer = recordAnswer<UnseenReportsAnswer>(body);
  if (!answer) return std::nullopt;
  return std::move(answer->reports);
}

// A result that holds false is a setting read as off, which is not the same as none, so callers
// have to test the optional before its value.
std::optional<bool> reportSettingsAnswer(base::ByteView body) {
  auto answer = recordAnswer<ReportEmailsSetting>(body);
  if (!answer) return std::nullopt;
  return answer->reportEmails;
}

}  // namespace tallowmere::Wire
