/*
 * Fills an AppInfo from optional build texts, turning missing ones into empty text.
 */
#include "core/Environment/AppInfo.hpp"

namespace tallowmere {

AppInfo AppInfo::fromBuildTexts(std::optional<std::string> version, std::optional<std::string> build,
                                std::optional<std::string> commit, std::optional<std::string> treeModified) {
  // A tree text of "no" gives false; "No", empty text or none gives true.
  return AppInfo{
      .version = version.value_or(""),
      .build = build.value_or(""),
      .commit = commit.value_or(""),
      .treeWasModified = treeModified.value_or("yes") != "no",
  };
}

}  // namespace tallowmere
