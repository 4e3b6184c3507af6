#include "core/Library/LibraryUsageEvents.hpp"

#include <string>

namespace tallowmere {

UsageEvent LibraryUsageEvents::libraryOpened(bool byLaunch) {
  return {"feature_used",
          {{"feature", std::string("library_opened")}, {"entry", std::string(byLaunch ? "launch" : "app")}}};
}

UsageEvent LibraryUsageEvents::dayHeadingsChanged(bool on) { return {"day_headings_changed", {{"on", on}}}; }

UsageEvent LibraryUsageEvents::videoPaneResized(std::int64_t percent) {
  return {"video_pane_resized", {{"percent", percent}}};
}

UsageEvent LibraryUsageEvents::recordOpened(OpenSource from, const base::UUID& recordID) {
  return {"record_opened", {{"from", std::string(base::toText(from))}, {"recordID", recordID.text()}}};
}

UsageEvent LibraryUsageEvents::recordRenamed() {
  return {"feature_used", {{"feature", std::string("record_renamed")}, {"entry", std::string("app")}}};
}

UsageEvent LibraryUsageEvents::recordDeleted() {
  return {"feature_used", {{"feature", std::string("record_deleted")}, {"entry", std::string("app")}}};
}

UsageEvent LibraryUsageEvents::recordingDeleted(std::int64_t count) { return {"recording_deleted", {{"count", count}}}; }

UsageEvent LibraryUsageEvents::errorShown(ErrorCode code) {
  return {"error_shown", {{"code", std::string(toText(code))}}};
}

UsageEvent LibraryUsageEvents::turnsSelected(std::int64_t count) { return {"turns_selected", {{"count", count}}}; }

UsageEvent LibraryUsageEvents::transcriptCopied(CopyScope scope, std::int64_t turns) {
  return {"transcript_copied", {{"scope", std::string(base::toText(scope))}, {"turns", turns}}};
}

}  // namespace tallowmere
