#include "core/Service/ReportsWire.hpp"

#include "core/Service/WireFieldCoding.hpp"
#include "core/Service/WireReader.hpp"
#include "packages/formats/JSONCoding.hpp"

namespace tallowmere::Wire {

using marlowgate::JSONArray;
using marlowgate::JSONObject;

JSONObject accountSettings(bool usageReporting) { return {{"usageReporting", usageReporting}}; }

std::optional<bool> accountSettingsAnswer(base::ByteView body) {
  return readAnswer(body, [](Reader& in) -> std::optional<bool> {
    auto on = in.flag("usageReporting");
    if (in.failed()) return std::nullopt;
    return on;
  });
}

JSONObject eventsBody(const EventBatch& batch) {
  JSONArray events(batch.events.begin(), batch.events.end());
  return {{"sentAt", momentText(batch.sentAt)}, {"events", std::move(events)}};
}

std::optional<EventsAnswer> eventsAnswer(base::ByteView body) {
  return readAnswer(body, [](Reader& in) -> std::optional<EventsAnswer> {
    auto* accepted = in.array("accepted");
    auto* rejected = in.array("rejected");
    EventsAnswer answer;
    answer.usageReporting = in.optionalFlag("usageReporting");
    if (in.failed()) return std::nullopt;
    for (const auto& value : *accepted) {
      if (!value.string()) return std::nullopt;
      if (auto eventID = id(*value.string())) answer.accepted.push_back(*eventID);
    }
    for (const auto& value : *rejected) {
      if (!value.object()) return std::nullopt;
      Reader entry(*value.object());
      auto eventID = entry.text("eventID");
      auto reason = entry.text("reason");
      if (entry.failed()) return std::nullopt;
      if (auto readID = id(eventID)) answer.rejected.push_back({*readID, std::move(reason)});
    }
    return answer;
  });
}

std::optional<JSONObject> diagnosticsBody(const CrashReport& report) {
  auto value = marlowgate::toJSON(report);
  if (!value) return std::nullopt;
  return JSONObject{{"report", std::move(*value)}};
}

std::optional<DiagnosticsAnswer> diagnosticsAnswer(base::ByteView body) {
  return recordAnswer<DiagnosticsAnswer>(body);
}

std::optional<TranscriptionAllowanceAnswer> allowanceAnswer(base::ByteView body) {
  return recordAnswer<TranscriptionAllowanceAnswer>(body);
}

}  // namespace tallowmere::Wire
