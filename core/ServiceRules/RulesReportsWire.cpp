#include "core/ServiceRules/RulesReportsWire.hpp"

#include "core/Service/Wire.hpp"
#include "core/Service/WireFieldCoding.hpp"
#include "core/Service/WireReader.hpp"
#include "core/ServiceRules/RulesWireReading.hpp"

namespace tallowmere::RulesWire {

using marlowgate::JSONArray;
using marlowgate::JSONObject;

namespace {

std::string reportsWireText(ReportMoment at) { return Wire::momentText(at); }

}  // namespace

std::optional<ReportRequest> reportBodyOf(base::ByteView body) { return requestRecord<ReportRequest>(body); }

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
  return requestRecord<ReportNewMessage>(body);
}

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
  return {{"reports", Wire::fieldsArray(list.reports)}, {"unseen", list.unseen}};
}

JSONObject reportDetailAnswer(const ReportDetail& detail) {
  JSONArray attachments, history;
  for (const auto& attachment : detail.attachments) {
    auto one = Wire::fieldsObject(attachment);
    one.emplace("state", attachment.url ? "stored" : "pending");
    attachments.emplace_back(std::move(one));
  }
  for (const auto& change : detail.history)
    history.emplace_back(JSONObject{{"status", std::string(base::toText(change.status))},
                                    {"by", change.byPerson ? "you" : "tallowmere"},
                                    {"at", reportsWireText(change.at)}});
  auto out = Wire::fieldsObject(detail);
  out.emplace("attachments", std::move(attachments));
  out.emplace("messages", Wire::fieldsArray(detail.messages));
  out.emplace("history", std::move(history));
  return out;
}

JSONObject reportMessagesAnswer(const ReportMessagesPage& page) {
  return {{"messages", Wire::fieldsArray(page.messages)}, {"olderMessages", page.older}};
}

JSONObject reportMessageAnswer(const ReportMessage& message) { return Wire::fieldsObject(message); }

JSONObject unseenReportsAnswer(const std::vector<UnseenReport>& unseen) {
  return {{"count", static_cast<std::int64_t>(unseen.size())}, {"reports", Wire::fieldsArray(unseen)}};
}

JSONObject settingsAnswer(bool usageReporting, bool reportEmails) {
  return {{"usageReporting", usageReporting}, {"reportEmails", reportEmails}};
}

}  // namespace tallowmere::RulesWire
