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

// The array's elements as objects; none when any element is not an object.
std::optional<std::vector<const JSONObject*>> reportWireObjects(const JSONArray& array) {
  std::vector<const JSONObject*> out;
  out.reserve(array.size());
  for (const auto& value : array) {
    if (!value.object()) return std::nullopt;
    out.push_back(value.object());
  }
  return out;
}

// One message by type; `converted` is none when its id or moment does not read.
struct ReportWireMessageRead {
  bool readable = true;
  std::optional<ReportMessage> converted;
};

ReportWireMessageRead reportWireMessage(const JSONObject& object) {
  Reader in(object);
  ReportMessage message;
  const bool read = readAnswerFields(in, message);
  if (in.failed()) return {false, std::nullopt};
  if (!read) return {true, std::nullopt};
  return {true, std::move(message)};
}

// The messages of an array, unreadable ones left out; none when one is of the wrong type.
std::optional<std::vector<ReportMessage>> reportWireMessages(const JSONArray& array) {
  auto objects = reportWireObjects(array);
  if (!objects) return std::nullopt;
  std::vector<ReportMessage> out;
  for (const auto* object : *objects) {
    auto read = reportWireMessage(*object);
    if (!read.readable) return std::nullopt;
    if (read.converted) out.push_back(std::move(*read.converted));
  }
  return out;
}

struct ReportWireUploadRead {
  bool readable = true;
  std::optional<ReportCreated::Upload> upload;
};

ReportWireUploadRead reportWireUpload(const JSONObject& object) {
  Reader in(object);
  auto url = in.text("url");
  auto* headers = in.object("headers");
  in.optionalText("expiresAt");
  if (in.failed()) return {false, std::nullopt};
  ReportCreated::Upload upload;
  for (const auto& [name, value] : *headers) {
    if (!value.string()) return {false, std::nullopt};
    if (name.empty() || base::holdsASCIIControl(name) || name.find(':') != std::string::npos ||
        base::holdsASCIIControl(*value.string()))
      return {false, std::nullopt};
    upload.headers.emplace(name, *value.string());
  }
  if (url.empty()) return {true, std::nullopt};
  if (!base::isHttpsAddress(url)) return {false, std::nullopt};
  upload.url = std::move(url);
  return {true, std::move(upload)};
}

}  // namespace

JSONObject reportBody(const ReportRequest& request) { return fieldsObject(request); }

JSONObject reportTranscript(const std::optional<std::string>& text) {
  if (!text) return {{"state", "unavailable"}};
  return {{"state", "attached"}, {"text", *text}};
}

JSONObject reportNewMessage(const base::UUID& clientID, const std::string& body) {
  return fieldsObject(ReportNewMessage{clientID, body});
}

JSONObject reportSettings(bool reportEmails) { return {{"reportEmails", reportEmails}}; }

std::optional<ReportCreated> reportCreatedAnswer(base::ByteView body) {
  return readAnswer(body, [](Reader& in) -> std::optional<ReportCreated> {
    auto idText = in.text("id");
    auto supportID = in.text("supportId");
    auto status = in.text("status");
    auto* attachments = in.array("attachments");
    if (in.failed()) return std::nullopt;
    auto elements = reportWireObjects(*attachments);
    if (!elements) return std::nullopt;
    ReportCreated created;
    for (const auto* element : *elements) {
      Reader entry(*element);
      auto attachmentID = entry.text("id");
      auto kind = entry.text("kind");
      auto ordinal = entry.integer("ordinal");
      auto state = entry.text("state");
      auto* upload = entry.optionalObject("upload");
      if (entry.failed()) return std::nullopt;
      ReportWireUploadRead read;
      if (upload) {
        read = reportWireUpload(*upload);
        if (!read.readable) return std::nullopt;
      }
      auto readID = id(attachmentID);
      auto readKind = base::fromText<ReportAttachmentKind>(kind);
      if (!readID || !readKind) return std::nullopt;
      created.attachments.push_back({*readID, *readKind, ordinal, state == "stored", std::move(read.upload)});
    }
    auto readID = id(idText);
    auto readStatus = base::fromText<ReportStatus>(status);
    if (!readID || !readStatus) return std::nullopt;
    created.id = *readID;
    created.supportID = std::move(supportID);
    created.status = *readStatus;
    return created;
  });
}

std::optional<ReportList> reportListAnswer(base::ByteView body) {
  return readAnswer(body, [](Reader& in) -> std::optional<ReportList> {
    auto* rows = in.array("reports");
    auto unseen = in.integer("unseen");
    if (in.failed()) return std::nullopt;
    auto reports = readableRecords<ReportSummary>(*rows);
    if (!reports) return std::nullopt;
    return ReportList{std::move(*reports), unseen};
  });
}

std::optional<ReportDetail> reportDetailAnswer(base::ByteView body) {
  return readAnswer(body, [](Reader& in) -> std::optional<ReportDetail> {
    ReportDetail detail;
    const bool read = readAnswerFields(in, detail);
    auto* attachments = in.array("attachments");
    auto* messages = in.array("messages");
    auto* history = in.array("history");
    if (in.failed()) return std::nullopt;

    auto attachmentObjects = reportWireObjects(*attachments);
    auto historyObjects = reportWireObjects(*history);
    auto readMessages = reportWireMessages(*messages);
    if (!attachmentObjects || !historyObjects || !readMessages) return std::nullopt;
    detail.messages = std::move(*readMessages);
    for (const auto* element : *attachmentObjects) {
      Reader entry(*element);
      ReportDetail::Attachment attachment;
      const bool attachmentRead = readAnswerFields(entry, attachment);
      entry.text("state");
      if (entry.failed()) return std::nullopt;
      if (!attachmentRead) continue;
      detail.attachments.push_back(std::move(attachment));
    }
    for (const auto* element : *historyObjects) {
      Reader entry(*element);
      auto changeStatus = entry.text("status");
      auto by = entry.text("by");
      auto at = entry.text("at");
      if (entry.failed()) return std::nullopt;
      auto readStatus = base::fromText<ReportStatus>(changeStatus);
      auto readAt = moment(at);
      if (!readStatus || !readAt) continue;
      detail.history.push_back({*readStatus, by == "you", *readAt});
    }
    if (!read) return std::nullopt;
    return detail;
  });
}

std::optional<ReportMessagesPage> reportMessagesAnswer(base::ByteView body) {
  return readAnswer(body, [](Reader& in) -> std::optional<ReportMessagesPage> {
    auto* messages = in.array("messages");
    auto older = in.flag("olderMessages");
    if (in.failed()) return std::nullopt;
    auto read = reportWireMessages(*messages);
    if (!read) return std::nullopt;
    return ReportMessagesPage{std::move(*read), older};
  });
}

std::optional<ReportMessage> reportMessageAnswer(base::ByteView body) {
  auto object = objectOf(body);
  if (!object) return std::nullopt;
  auto read = reportWireMessage(*object);
  if (!read.readable) return std::nullopt;
  return std::move(read.converted);
}

std::optional<std::vector<UnseenReport>> unseenReportsAnswer(base::ByteView body) {
  return readAnswer(body, [](Reader& in) -> std::optional<std::vector<UnseenReport>> {
    in.integer("count");
    auto* rows = in.array("reports");
    if (in.failed()) return std::nullopt;
    return readableRecords<UnseenReport>(*rows);
  });
}

std::optional<bool> reportSettingsAnswer(base::ByteView body) {
  return readAnswer(body, [](Reader& in) -> std::optional<bool> {
    in.optionalFlag("usageReporting");
    auto on = in.flag("reportEmails");
    if (in.failed()) return std::nullopt;
    return on;
  });
}

}  // namespace tallowmere::Wire
