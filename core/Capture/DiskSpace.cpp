/*
 * Multiplies available blocks by their size, capping the result at the int64 maximum.
 */
#include "core/Capture/DiskSpace.hpp"

#include <sys/statvfs.h>

#include <limits>

namespace tallowmere {

std::optional<std::int64_t> SystemDiskSpace::freeBytes(const base::files::Path& folder) const {
  struct statvfs facts {};
  if (::statvfs(folder.c_str(), &facts) != 0) return std::nullopt;
  // f_bavail counts in f_frsize units; f_bsize stands in when that is zero.
  const auto blockSize = static_cast<unsigned long long>(facts.f_frsize ? facts.f_frsize : facts.f_bsize);
  const auto blocks = static_cast<unsigned long long>(facts.f_bavail);
  const auto limit = static_cast<unsigned long long>(std::numeric_limits<std::int64_t>::max());
  // Dividing first avoids overflow: with 4096-byte blocks, counts above 2251799813685247 are
  // capped.
  if (blockSize != 0 && blocks > limit / blockSize) return std::numeric_limits<std::int64_t>::max();
  return static_cast<std::int64_t>(blocks * blockSize);
}

}  // namespace tallowmere
