/*
 * Turns settings, events and crash reports into JSON bodies, and answers' bytes back into records.
 * The wire keys come from the records' own field lists, through fieldsObject and recordAnswer, so
 * both directions follow one declaration.
 */
#include "core/Service/ReportsWire.hpp"

#include "core/Service/WireFieldCoding.hpp"
#include "core/Service/WireReader.hpp"

namespace tallowmere::Wire {

using marlowgate::JSONArray;
using marlowgate::JSONObject;

JSONObject accountSettings(bool usageReporting) { return fieldsObject(UsageReportingSetting{usageReporting}); }

// None means the answer did not read, which is not the same as false, a setting that is off.
std::optional<bool> accountSettingsAnswer(base::ByteView body) {
  auto answer = recordAnswer<UsageReportingSetting>(body);
  if (!answer) return std::nullopt;
  return answer->usageReporting;
}

JSONObject eventsBody(const EventBatch& batch) { return fieldsObject(batch); }

std::optional<EventsAnswer> eventsAnswer(base::ByteView body) { return recordAnswer<EventsAnswer>(body); }

std::optional<JSONObject> diagnosticsBody(const CrashReport& report) {
  // The object is built first and then searched, because a report that does not write shows up as
  // a missing or null field. keyOf takes the key from the member itself, so renaming it on the
  // wire keeps this check working.
  auto body = fieldsObject(DiagnosticsRequest{report});
  // A report that cannot be written is never sent.
  const auto written = body.find(keyOf(&DiagnosticsRequest::report));
  if (written == body.end() || written->second.isNull()) return std::nullopt;
  return body;
}

std::optional<DiagnosticsAnswer> diagnosticsAnswer(base::ByteView body) {
  return recordAnswer<DiagnosticsAnswer>(body);
}

std::optional<TranscriptionAllowanceAnswer> allowanceAnswer(base::ByteView body) {
  return recordAnswer<TranscriptionAllowanceAnswer>(body);
}

}  // namespace tallowmere::Wire
