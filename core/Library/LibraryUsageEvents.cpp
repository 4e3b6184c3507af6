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

}  // namespace tallowmere
