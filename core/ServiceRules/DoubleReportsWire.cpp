/*
 * Translates problem reports between the JSON of the wire and the records the double works with.
 * The functions ending in `Of` read a request body and give nothing when it does not read, which
 * `DoubleRouteAnswers::with` turns into a 400 before the double is called. The functions ending in
 * `Answer` go the other way and build the JSON object of a successful answer. They keep no state,
 * and the list and detail answers share the helpers for fixes, messages and moments, so a change
 * to a helper shows in each answer that uses it.
 */
#include "core/ServiceRules/DoubleReportsWire.hpp"

#include "core/Service/Wire.hpp"
#include "core/Service/WireReader.hpp"
#include "core/ServiceRules/DoubleWireReading.hpp"

namespace tallowmere::DoubleWire {

using marlowgate::JSONArray;
using marlowgate::JSONObject;

namespace {

std::string reportsWireText(ReportMoment at) { return Wire::momentText(at); }

// Without a fix the "fixed" key is left out altogether, so a client can tell a fixed report by the
// key's presence. With one, "build" is written even when version and notes are absent.
void reportsWireFix(JSONObject& out, const std::optional<ReportFix>& fix) {
  if (!fix) return;
  JSONObject fixed{{"build", fix->build}};
  Wire::putOptional(fixed, "version", fix->version);
  Wire::putOptional(fixed, "notes", fix->notes);
  out.emplace("fixed", std::move(fixed));
}

JSONArray reportsWireMessages(const std::vector<ReportMessage>& messages) {
  JSONArray out;
  for (const auto& message : messages) out.emplace_back(reportMessageAnswer(message));
  return out;
}

}  // namespace

std::optional<ReportRequest> reportBodyOf(base::ByteView body) {
  return readBody(body, [](Wire::Reader& in) {
    ReportRequest request;
    request.clientID = readID(in, "clientId");
    request.text = in.text("text");
    request.build = in.integer("build");
    request.appVersion = in.text("appVersion");
    request.deviceModel = in.text("deviceModel");
    request.osVersion = in.text("osVersion");
    request.wordsVersion = in.integer("wordsVersion");
    request.transcriptExpected = in.flag("transcriptExpected");
    request.attachments = readEach(in, in.array("attachments"), [](Wire::Reader& one) {
      auto kind = base::fromText<ReportAttachmentKind>(one.text("kind"));
      ReportAttachmentDeclared declared{kind.value_or(ReportAttachmentKind::image), one.text("contentType"),
                                        one.integer("bytes"), one.text("md5")};
      if (!kind) one.fail();
      return declared;
    });
    return request;
  });
}

// Two layers of optional keep two outcomes apart: the outer one is empty when the body does not
// read, the inner one when the state is "unavailable". So "attached" with "hello" gives "hello",
// "attached" without a text gives an empty string, and "unavailable" gives an inner nothing even
// if a text came along. Callers must test the outer layer first.
std::optional<std::optional<std::string>> reportTranscriptOf(base::ByteView body) {
  auto read = readBody(body, [](Wire::Reader& in) {
    auto state = in.text("state");
    auto text = in.optionalText("text");
    if (state != "attached" && state != "unavailable") in.fail();
    return state == "attached" ? std::optional(text.value_or("")) : std::nullopt;
  });
  return read;
}

std::optional<ReportNewMessage> reportNewMessageOf(base::ByteView body) {
  return readBody(body, [](Wire::Reader& in) {
    const base::UUID clientID = readID(in, "clientId");
    return ReportNewMessage{clientID, in.text("body")};
  });
}

// Both settings are changed through one route, so the key is looked for before the body is read in
// earnest. Nothing comes back for a body that is no object, lacks "reportEmails" or holds
// something there that is not a flag; the route then tries the body as the usage setting.
std::optional<bool> reportSettingsOf(base::ByteView body) {
  auto object = Wire::objectOf(body);
  if (!object || !object->contains("reportEmails")) return std::nullopt;
  return readBody(body, [](Wire::Reader& in) { return in.flag("reportEmails"); });
}

JSONObject reportCreatedAnswer(const ReportCreated& created) {
  JSONArray attachments;
  for (const auto& attachment : created.attachments) {
    JSONObject one{{"id", Wire::idText(attachment.id)},
                   {"kind", std::string(base::toText(attachment.kind))},
                   {"ordinal", attachment.ordinal},
                   {"state", attachment.stored ? "stored" : "pending"}};
    // The upload address and the headers to send with it are written just for an attachment that
    // was given one; otherwise the client gets no "upload" key.
    if (attachment.upload) {
      JSONObject headers;
      for (const auto& [name, value] : attachment.upload->headers) headers.emplace(name, value);
      one.emplace("upload", JSONObject{{"url", attachment.upload->url}, {"headers", std::move(headers)}});
    }
    attachments.emplace_back(std::move(one));
  }
  return {{"id", Wire::idText(created.id)},
          {"supportId", created.supportID},
          {"status", std::string(base::toText(created.status))},
          {"attachments", std::move(attachments)}};
}

JSONObject reportListAnswer(const ReportList& list) {
  JSONArray rows;
  for (const auto& summary : list.reports) {
    JSONObject row{{"id", Wire::idText(summary.id)},
                   {"supportId", summary.supportID},
                   {"createdAt", reportsWireText(summary.createdAt)},
                   {"hasAudio", summary.hasAudio},
                   {"status", std::string(base::toText(summary.status))},
                   {"changed", summary.changed}};
    Wire::putOptional(row, "firstWords", summary.firstWords);
    reportsWireFix(row, summary.fixed);
    rows.emplace_back(std::move(row));
  }
  // "unseen" is taken from the list as given, not counted from the rows, so the two need not agree
  // here.
  return {{"reports", std::move(rows)}, {"unseen", list.unseen}};
}

JSONObject reportDetailAnswer(const ReportDetail& detail) {
  JSONArray attachments, history;
  for (const auto& attachment : detail.attachments) {
    // The state follows from the read address: with a `url` the attachment is "stored", without
    // one "pending". The answer to a new report uses the `stored` flag instead, so whoever fills
    // in the detail must set `url` for stored bytes.
    JSONObject one{{"id", Wire::idText(attachment.id)}, {"kind", std::string(base::toText(attachment.kind))},
                   {"ordinal", attachment.ordinal},     {"contentType", attachment.contentType},
                   {"bytes", attachment.bytes},         {"state", attachment.url ? "stored" : "pending"}};
    Wire::putOptional(one, "url", attachment.url);
    attachments.emplace_back(std::move(one));
  }
  // The history is written from the reader's point of view: the owner's own steps are by "you",
  // the staff's by "tallowmere".
  for (const auto& change : detail.history)
    history.emplace_back(JSONObject{{"status", std::string(base::toText(change.status))},
                                    {"by", change.byPerson ? "you" : "tallowmere"},
                                    {"at", reportsWireText(change.at)}});
  JSONObject out{{"id", Wire::idText(detail.id)},
                 {"supportId", detail.supportID},
                 {"createdAt", reportsWireText(detail.createdAt)},
                 {"build", detail.build},
                 {"appVersion", detail.appVersion},
                 {"text", detail.text},
                 {"status", std::string(base::toText(detail.status))},
                 {"attachments", std::move(attachments)},
                 {"messages", reportsWireMessages(detail.messages)},
                 {"olderMessages", detail.olderMessages},
                 {"history", std::move(history)},
                 {"canWithdraw", detail.canWithdraw}};
  reportsWireFix(out, detail.fixed);
  return out;
}

JSONObject reportMessagesAnswer(const ReportMessagesPage& page) {
  return {{"messages", reportsWireMessages(page.messages)}, {"olderMessages", page.older}};
}

// One shape serves a single message, a page of messages and the messages inside a report's detail.
JSONObject reportMessageAnswer(const ReportMessage& message) {
  return {{"id", Wire::idText(message.id)},
          {"author", std::string(base::toText(message.author))},
          {"body", message.body},
          {"at", reportsWireText(message.at)}};
}

JSONObject unseenReportsAnswer(const std::vector<UnseenReport>& unseen) {
  JSONArray rows;
  for (const auto& report : unseen)
    rows.emplace_back(JSONObject{{"id", Wire::idText(report.id)},
                                 {"supportId", report.supportID},
                                 {"change", std::string(base::toText(report.change))},
                                 {"changedAt", reportsWireText(report.changedAt)}});
  // The count is the number of rows, converted from the unsigned size to a signed 64-bit integer
  // for the JSON value.
  return {{"count", static_cast<std::int64_t>(unseen.size())}, {"reports", std::move(rows)}};
}

// Carries both preferences, for the settings read. A change of the report e-mail preference is
// answered with that one key instead, in the route table.
JSONObject settingsAnswer(bool usageReporting, bool reportEmails) {
  return {{"usageReporting", usageReporting}, {"reportEmails", reportEmails}};
}

}  // namespace tallowmere::DoubleWire
