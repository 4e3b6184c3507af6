#pragma once

#include <optional>

#include "base/Bytes.hpp"
#include "core/Diagnostics/CrashReport.hpp"
#include "core/Service/ServiceReports.hpp"
#include "core/Service/Wire.hpp"

namespace tallowmere::Wire {

// The bodies of the account's settings, usage events, crash reports and the allowance.

marlowgate::JSONObject accountSettings(bool usageReporting);
std::optional<bool> accountSettingsAnswer(base::ByteView body);

marlowgate::JSONObject eventsBody(const EventBatch& batch);
// Ids that are not UUIDs are dropped, with their rejection; the rest keep their order.
std::optional<EventsAnswer> eventsAnswer(base::ByteView body);

// The report in its own stored form under "report"; none when it does not write.
std::optional<marlowgate::JSONObject> diagnosticsBody(const CrashReport& report);
std::optional<DiagnosticsAnswer> diagnosticsAnswer(base::ByteView body);

std::optional<TranscriptionAllowanceAnswer> allowanceAnswer(base::ByteView body);

}  // namespace tallowmere::Wire
