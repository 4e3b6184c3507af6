#include "core/App/AudioImportEvents.hpp"

#include <algorithm>
#include <string>

#include "core/Capture/RecordingUsageEvents.hpp"

namespace tallowmere::AudioImportEvents {

marlowgate::LogToken importedKind(std::string_view extension) {
  std::string lower(extension);
  std::ranges::transform(lower, lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
  if (lower == "m4a" || lower == "aac") return "m4a";
  if (lower == "aif" || lower == "aiff") return "aiff";
  if (lower == "mp4" || lower == "m4v") return "mp4";
  if (lower == "mp3") return "mp3";
  if (lower == "wav") return "wav";
  if (lower == "caf") return "caf";
  if (lower == "mov") return "mov";
  return "other";
}

ErrorCode code(const ImportRefusal& refusal) {
  struct Code {
    ErrorCode operator()(const ImportRefusal::Kind&) const { return ErrorCode::importKindRefused; }
    ErrorCode operator()(const ImportRefusal::TooLong&) const { return ErrorCode::importTooLong; }
    ErrorCode operator()(const ImportRefusal::Undecodable&) const { return ErrorCode::importDecodeFailed; }
  };
  return std::visit(Code{}, refusal.value);
}

UsageEvent recordImported(std::string_view extension, double seconds, const base::UUID& recordID) {
  return {"record_imported",
          {{"kind", std::string(importedKind(extension).text())},
           {"length", std::string(RecordingUsageEvents::lengthBucket(seconds))},
           {"minutes", RecordingUsageEvents::minutes(seconds)},
           {"recordID", recordID.text()}}};
}

UsageEvent errorShown(ErrorCode code) { return {"error_shown", {{"code", std::string(toText(code))}}}; }

}  // namespace tallowmere::AudioImportEvents
