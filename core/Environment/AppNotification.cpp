/*
 * Translates between a notification and the small text map that travels with it, and from that map
 * back to the action a click asks for. userInfo writes a "kind" and, where there is one, an
 * identifier; click reads the same keys again. The two must agree on the kind words, because an
 * unmatched word is not an error but ends in the panel.
 */
#include "core/Environment/AppNotification.hpp"

#include <optional>

#include "base/Overloaded.hpp"

namespace tallowmere {

namespace {

using base::Overloaded;

std::map<std::string, std::string> recording(const char* kind, const base::UUID& id) {
  return {{"kind", kind}, {"recording", id.text()}};
}
std::map<std::string, std::string> report(const base::UUID& id) { return {{"kind", "report"}, {"report", id.text()}}; }

// Null both for a missing key and for a value of another type. The pointer leads into the map, so
// it is valid only while the map lives.
const std::string* textUnder(const std::map<std::string, AppNotification::InfoValue>& info, const char* key) {
  auto found = info.find(key);
  return found == info.end() ? nullptr : std::get_if<std::string>(&found->second);
}

std::optional<base::UUID> uuidUnder(const std::map<std::string, AppNotification::InfoValue>& info, const char* key) {
  auto* text = textUnder(info, key);
  return text ? base::UUID::fromText(*text) : std::nullopt;
}

}  // namespace

std::map<std::string, std::string> AppNotification::userInfo() const {
  return std::visit(Overloaded{
                        [](const TranscriptionFailed& n) { return recording("failed", n.recordingID); },
                        [](const TranscriptSaved& n) { return recording("saved", n.recordingID); },
                        [](const TranscriptNeedsNames& n) { return recording("needsNames", n.recordingID); },
                        [](const RecordingStopped& n) { return recording("stopped", n.recordingID); },
                        [](const MicrophoneFellBack& n) { return recording("fellBack", n.recordingID); },
                        [](const ReportReply& n) { return report(n.reportID); },
                        [](const ReportStatus& n) { return report(n.reportID); },
                        [](const SignedOutByService&) {
                          return std::map<std::string, std::string>{{"kind", "signedOut"}};
                        },
                        [](const EditKeptAside& n) {
                          // The kind decides the click: "keptAside" opens the library at the
                          // record, while "keptInTrash" matches no branch in click and opens the
                          // panel.
                          return recording(n.deletedElsewhere ? "keptInTrash" : "keptAside", n.recordingID);
                        },
                        // The code itself never travels with the notification.
                        [](const ServiceDoubleCode&) {
                          return std::map<std::string, std::string>{{"kind", "serviceCode"}};
                        },
                    },
                    value);
}

AppNotification::Click::Action AppNotification::click(const std::map<std::string, InfoValue>& info) {
  const std::string* kind = textUnder(info, "kind");
  // Tested before any identifier, since these kinds carry none.
  if (kind && (*kind == "signedOut" || *kind == "serviceCode")) return Click::OpenAccountSettings{};
  if (kind && *kind == "report") {
    // A report whose identifier is missing or unreadable falls through instead of failing, and
    // normally reaches the panel.
    if (auto id = uuidUnder(info, "report")) return Click::OpenMyReports{*id};
  }
  if (auto id = uuidUnder(info, "recording")) {
    if (kind && (*kind == "failed" || *kind == "keptAside")) return Click::OpenLibrary{*id};
    if (kind && *kind == "saved") return Click::RevealCopy{*id};
    if (kind && *kind == "needsNames") return Click::OpenLibraryForNaming{*id};
  }
  // Also reached with a good recording identifier when the kind has no action of its own, such as
  // "stopped" or "fellBack".
  return Click::OpenPanel{};
}

AppNotification::Click::Action AppNotification::click(const std::map<std::string, std::string>& info) {
  std::map<std::string, InfoValue> values;
  for (const auto& [key, text] : info) values.emplace(key, text);
  return click(values);
}

}  // namespace tallowmere
