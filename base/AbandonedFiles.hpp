#pragma once

#include <cstdint>

#include "base/Files.hpp"

namespace base::files {

// Removes the temporary files that `writeAtomically` left in `folder` when the program was killed
// in a write (".name.tmp-XXXXXX"). A write holds a lock on its temporary file from its making to
// its rename, so one under way in this or another process is never touched. Links, folders and
// other kinds of item under such a name are left alone. Answers how many were removed.
std::int64_t removeAbandonedTemporaries(const Path& folder);

// Whether a name has the form of `writeAtomically`'s temporary files.
bool isTemporaryName(std::string_view name);

}  // namespace base::files
