/*
 * Turns the texts compiled into the build into an AppInfo, passing null or empty ones on as absent
 * rather than as empty strings.
 */
#include "platform/App/BuildInfo.hpp"

namespace tallowmere::platform {

namespace {
std::optional<std::string> known(const char* text) {
  if (!text || !*text) return std::nullopt;
  return std::string(text);
}
}  // namespace

AppInfo runningBuild() {
  return AppInfo::fromBuildTexts(known(TALLOWMERE_VERSION), known(TALLOWMERE_BUILD), known(TALLOWMERE_COMMIT),
                                 known(TALLOWMERE_TREE_MODIFIED));
}

}  // namespace tallowmere::platform
