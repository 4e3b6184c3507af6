#pragma once

#include <optional>
#include <string>

namespace tallowmere {

// The running build: its version, build number, source commit and whether its source tree had
// uncommitted changes.
struct AppInfo {
  std::string version;
  std::string build;
  std::string commit;
  bool treeWasModified = true;

  // From the texts the build records (missing ones as none). Only an explicit "no" marks a
  // tree without changes: a build that does not say is taken as modified.
  static AppInfo fromBuildTexts(std::optional<std::string> version, std::optional<std::string> build,
                                std::optional<std::string> commit, std::optional<std::string> treeModified);

  bool operator==(const AppInfo&) const = default;
};

}  // namespace tallowmere
