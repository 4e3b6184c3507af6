#pragma once

#include <cstdint>
#include <optional>

#include "base/Files.hpp"

namespace tallowmere {

// Free space on the volume that holds a folder.
class DiskSpace {
 public:
  virtual ~DiskSpace() = default;
  // Nothing when it cannot be read.
  virtual std::optional<std::int64_t> freeBytes(const base::files::Path& folder) const = 0;
};

// Asks the file system: the bytes an ordinary (not privileged) program may still write there.
class SystemDiskSpace final : public DiskSpace {
 public:
  std::optional<std::int64_t> freeBytes(const base::files::Path& folder) const override;
};

}  // namespace tallowmere
