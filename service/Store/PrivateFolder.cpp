/*
 * Makes a missing folder, then judges whatever stands at the path by one lstat, so that a folder
 * found and one just made pass the same checks.
 */
#include "service/Store/PrivateFolder.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace tallowmere::service {

std::expected<void, std::string> makePrivateFolder(const std::filesystem::path& folder) {
  std::error_code failed;
  // symlink_status does not follow a link, so a dangling link counts as present and is refused
  // below.
  if (!std::filesystem::exists(std::filesystem::symlink_status(folder, failed))) {
    std::filesystem::create_directories(folder, failed);
    if (failed) return std::unexpected(folder.string() + " cannot be made: " + failed.message());
  }
  struct stat facts {};
  if (::lstat(folder.c_str(), &facts) != 0) return std::unexpected(folder.string() + ": " + std::strerror(errno));
  if (!S_ISDIR(facts.st_mode)) return std::unexpected(folder.string() + " is not a folder (a link is refused)");
  if (facts.st_uid != ::geteuid()) return std::unexpected(folder.string() + " belongs to another user");
  // Any mode but 0700 is replaced, 0500 as well as 0755.
  if ((facts.st_mode & 0777) != 0700 && ::chmod(folder.c_str(), 0700) != 0)
    return std::unexpected(folder.string() + " cannot be made private: " + std::strerror(errno));
  return {};
}

}  // namespace tallowmere::service
