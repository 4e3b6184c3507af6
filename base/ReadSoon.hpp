#pragma once

#include "base/Files.hpp"

namespace base::files {

// Asks the system to bring the file into memory for a read soon, without waiting for it: a reader
// that names its next files this way finds them read while it works on the ones before. Whatever
// fails (no such file, not a file) is left for the read itself to report.
void adviseReadSoon(const Path& path);

}  // namespace base::files
