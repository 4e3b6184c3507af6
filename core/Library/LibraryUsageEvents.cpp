#include "core/Library/LibraryUsageEvents.hpp"

namespace tallowmere {

TallowmereEvent LibraryUsageEvents::libraryOpened(bool byLaunch) {
  return TallowmereEvent::featureUsed(usage::UsedFeature::libraryOpened,
                                      byLaunch ? usage::EntryMethod::launch : usage::EntryMethod::app);
}

TallowmereEvent LibraryUsageEvents::dayHeadingsChanged(bool on) { return TallowmereEvent::dayHeadingsChanged(on); }

TallowmereEvent LibraryUsageEvents::videoPaneResized(std::int64_t percent) {
  return TallowmereEvent::videoPaneResized(percent);
}

TallowmereEvent LibraryUsageEvents::recordOpened(OpenSource from, const base::UUID& recordID) {
  return TallowmereEvent::recordOpened(usage::sameWord<usage::OpenSource>(from), recordID);
}

TallowmereEvent LibraryUsageEvents::recordRenamed() {
  return TallowmereEvent::featureUsed(usage::UsedFeature::recordRenamed, usage::EntryMethod::app);
}

TallowmereEvent LibraryUsageEvents::recordDeleted() {
  return TallowmereEvent::featureUsed(usage::UsedFeature::recordDeleted, usage::EntryMethod::app);
}

TallowmereEvent LibraryUsageEvents::recordingDeleted(std::int64_t count) {
  return TallowmereEvent::recordingDeleted(count);
}

TallowmereEvent LibraryUsageEvents::errorShown(ErrorCode code) { return TallowmereEvent::errorShown(code); }

TallowmereEvent LibraryUsageEvents::turnsSelected(std::int64_t count) { return TallowmereEvent::turnsSelected(count); }

TallowmereEvent LibraryUsageEvents::transcriptCopied(CopyScope scope, std::int64_t turns) {
  return TallowmereEvent::transcriptCopied(usage::sameWord<usage::CopyScope>(scope), turns);
}

}  // namespace tallowmere
