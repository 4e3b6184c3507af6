/*
 * Builds the usage events of the library window and hands them back without sending them, so the
 * caller decides what happens to them. The functions keep no state and can be called in any order.
 * Each forwards to a builder in the events namespace, fixing the feature and entry method where
 * the event is a general one.
 */
#include "core/Library/LibraryUsageEvents.hpp"

#include "core/Events/LibraryEvents.hpp"
#include "core/Events/ProgramEvents.hpp"

namespace tallowmere {

TallowmereEvent LibraryUsageEvents::libraryOpened(bool byLaunch) {
  return events::featureUsed(usage::UsedFeature::libraryOpened,
                             byLaunch ? usage::EntryMethod::launch : usage::EntryMethod::app);
}

TallowmereEvent LibraryUsageEvents::dayHeadingsChanged(bool on) { return events::dayHeadingsChanged(on); }

TallowmereEvent LibraryUsageEvents::videoPaneResized(std::int64_t percent) { return events::videoPaneResized(percent); }

// The library and the usage events have separate enums for the source; sameWord carries the value
// from one to the other, as it does for the copy scope below.
TallowmereEvent LibraryUsageEvents::recordOpened(OpenSource from, const base::UUID& recordID) {
  return events::recordOpened(usage::sameWord<usage::OpenSource>(from), recordID);
}

TallowmereEvent LibraryUsageEvents::recordRenamed() {
  return events::featureUsed(usage::UsedFeature::recordRenamed, usage::EntryMethod::app);
}

TallowmereEvent LibraryUsageEvents::recordDeleted() {
  return events::featureUsed(usage::UsedFeature::recordDeleted, usage::EntryMethod::app);
}

TallowmereEvent LibraryUsageEvents::recordingDeleted(std::int64_t count) { return events::recordingDeleted(count); }

TallowmereEvent LibraryUsageEvents::errorShown(ErrorCode code) { return events::errorShown(code); }

TallowmereEvent LibraryUsageEvents::turnsSelected(std::int64_t count) { return events::turnsSelected(count); }

TallowmereEvent LibraryUsageEvents::transcriptCopied(CopyScope scope, std::int64_t turns) {
  return events::transcriptCopied(usage::sameWord<usage::CopyScope>(scope), turns);
}

}  // namespace tallowmere
