#pragma once

#include "core/Environment/AppInfo.hpp"

namespace tallowmere::platform {

// The running build's version, build number (the count of commits), source commit and whether
// the source tree had uncommitted changes, as recorded when the build was configured. A text
// the build could not learn is empty (a missing "tree modified" counts as modified).
AppInfo runningBuild();

}  // namespace tallowmere::platform
