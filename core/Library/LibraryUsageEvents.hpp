#pragma once

#include <cstdint>

#include "base/UUID.hpp"
#include "core/Events/UsageEvent.hpp"
#include "core/Library/OpenSource.hpp"
#include "core/Logging/ErrorCode.hpp"

namespace tallowmere {

// The usage events of the library window.
struct LibraryUsageEvents {
  // "feature_used" with "library_opened": entry "launch" when the launch showed the window.
  static UsageEvent libraryOpened(bool byLaunch);
  static UsageEvent dayHeadingsChanged(bool on);
  static UsageEvent videoPaneResized(std::int64_t percent);
  static UsageEvent recordOpened(OpenSource from, const base::UUID& recordID);
  // "feature_used" with "record_renamed" or "record_deleted", entry "app".
  static UsageEvent recordRenamed();
  static UsageEvent recordDeleted();
  static UsageEvent recordingDeleted(std::int64_t count);
  static UsageEvent errorShown(ErrorCode code);
  static UsageEvent turnsSelected(std::int64_t count);
  static UsageEvent transcriptCopied(CopyScope scope, std::int64_t turns);
};

}  // namespace tallowmere
