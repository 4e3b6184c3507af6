/*
 * Makes one `stat` call and answers none on failure, so a dangling link reads like a missing file.
 */
#include "core/Sync/RegularFileSize.hpp"

#include <sys/stat.h>

namespace tallowmere {

std::optional<std::int64_t> regularFileSize(const std::filesystem::path& path) {
  struct stat facts {};
  if (::stat(path.c_str(), &facts) != 0 || !S_ISREG(facts.st_mode)) return std::nullopt;
  return static_cast<std::int64_t>(facts.st_size);
}

}  // namespace tallowmere
