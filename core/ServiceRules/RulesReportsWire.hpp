#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Service/ReportRecords.hpp"
#include "packages/formats/JSONValue.hpp"

namespace tallowmere::RulesWire {

// The problem reports' bodies from the double's side, and the account settings answer that the
// usage and the report e-mail calls share.

std::optional<ReportRequest> reportBodyOf(base::ByteView body);
// The transcript's text, or none for "unavailable"; the outer none: not a transcript body.
std::optional<std::optional<std::string>> reportTranscriptOf(base::ByteView body);
std::optional<ReportNewMessage> reportNewMessageOf(base::ByteView body);
// The new report e-mail preference of a settings body that names one.
std::optional<bool> reportSettingsOf(base::ByteView body);

marlowgate::JSONObject reportCreatedAnswer(const ReportCreated& created);
marlowgate::JSONObject reportListAnswer(const ReportList& list);
marlowgate::JSONObject reportDetailAnswer(const ReportDetail& detail);
marlowgate::JSONObject reportMessagesAnswer(const ReportMessagesPage& page);
marlowgate::JSONObject reportMessageAnswer(const ReportMessage& message);
marlowgate::JSONObject unseenReportsAnswer(const std::vector<UnseenReport>& unseen);
marlowgate::JSONObject settingsAnswer(bool usageReporting, bool reportEmails);

}  // namespace tallowmere::RulesWire
