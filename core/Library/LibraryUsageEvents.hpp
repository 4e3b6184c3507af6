#pragma once

#include <cstdint>

#include "core/Events/UsageEvent.hpp"

namespace tallowmere {

// The usage events of the library window's own settings and showings.
struct LibraryUsageEvents {
  // "feature_used" with "library_opened": entry "launch" when the launch showed the window.
  static UsageEvent libraryOpened(bool byLaunch);
  static UsageEvent dayHeadingsChanged(bool on);
  static UsageEvent videoPaneResized(std::int64_t percent);
};

}  // namespace tallowmere
