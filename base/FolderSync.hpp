#pragma once

#include "base/Files.hpp"

namespace base::files {

// Flushes a folder's entries (names made, renamed or removed in it) to the disk. A move is only
// durable once its folder is flushed; a failure here means a power loss may still undo it.
[[nodiscard]] FileResult<void> syncFolder(const Path& folder);

}  // namespace base::files
