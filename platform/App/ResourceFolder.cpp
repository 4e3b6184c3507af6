/*
 * Finds the data folder by looking for a "strings" folder, first beside the program and then in
 * the installed layout.
 */
#include "platform/App/ResourceFolder.hpp"

#include <system_error>

namespace tallowmere::platform {

std::filesystem::path resourceFolder(const std::filesystem::path& executable) {
  const auto beside = executable.parent_path();
  std::error_code error;
  if (std::filesystem::is_directory(beside / "strings", error)) return beside;
  // For /usr/bin/tallowmere this is /usr/share/tallowmere.
  const auto installed = beside.parent_path() / "share" / installedResourcesName;
  if (std::filesystem::is_directory(installed / "strings", error)) return installed;
  // With neither found, isInstalled answers false.
  return beside;
}

bool isInstalled(const std::filesystem::path& executable) {
  return resourceFolder(executable) != executable.parent_path();
}

}  // namespace tallowmere::platform
