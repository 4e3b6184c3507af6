#pragma once

#include <optional>
#include <string>
#include <vector>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Service/ReportRecords.hpp"
#include "packages/formats/JSONValue.hpp"

namespace tallowmere::Wire {

// The bodies of the problem-report calls. Answers are read by type first, the whole body at once:
// a required member that is missing or null, or any member of another JSON type (inside list
// elements too), makes the body unreadable. Then the values are converted: an id, status, kind,
// change or moment that does not read drops the list element that holds it, and fails the body
// when it is the body's own (a created report, a page, a message).
//
// Storage addresses in answers are used only when they are https with a host: an upload address of
// another form fails the creation answer, an attachment's read address of another form is absent.
// Upload header names and values holding a control character (or a name holding ":") fail the
// creation answer: they are copied onto a request unchanged.

marlowgate::JSONObject reportBody(const ReportRequest& request);
// "attached" with the text (an empty one too), or "unavailable" with no text.
marlowgate::JSONObject reportTranscript(const std::optional<std::string>& text);
marlowgate::JSONObject reportNewMessage(const base::UUID& clientID, const std::string& body);
marlowgate::JSONObject reportSettings(bool reportEmails);

std::optional<ReportCreated> reportCreatedAnswer(base::ByteView body);
std::optional<ReportList> reportListAnswer(base::ByteView body);
std::optional<ReportDetail> reportDetailAnswer(base::ByteView body);
std::optional<ReportMessagesPage> reportMessagesAnswer(base::ByteView body);
std::optional<ReportMessage> reportMessageAnswer(base::ByteView body);
// The unseen rows only; the body's "count" must be there but is not handed on.
std::optional<std::vector<UnseenReport>> unseenReportsAnswer(base::ByteView body);
std::optional<bool> reportSettingsAnswer(base::ByteView body);

}  // namespace tallowmere::Wire
