#pragma once

#include <cstdint>

#include "base/UUID.hpp"
#include "core/Events/TallowmereEvent.hpp"
#include "core/Library/OpenSource.hpp"
#include "core/Logging/ErrorCode.hpp"

namespace tallowmere {

// The usage events of the library window.
struct LibraryUsageEvents {
  // "feature_used" with "library_opened": entry "launch" when the launch showed the window.
  static TallowmereEvent libraryOpened(bool byLaunch);
  static TallowmereEvent dayHeadingsChanged(bool on);
  static TallowmereEvent videoPaneResized(std::int64_t percent);
  static TallowmereEvent recordOpened(OpenSource from, const base::UUID& recordID);
  // "feature_used" with "record_renamed" or "record_deleted", entry "app".
  static TallowmereEvent recordRenamed();
  static TallowmereEvent recordDeleted();
  static TallowmereEvent recordingDeleted(std::int64_t count);
  static TallowmereEvent errorShown(ErrorCode code);
  static TallowmereEvent turnsSelected(std::int64_t count);
  static TallowmereEvent transcriptCopied(CopyScope scope, std::int64_t turns);
};

}  // namespace tallowmere
