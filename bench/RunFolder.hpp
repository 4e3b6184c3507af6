#pragma once

// A folder of this benchmark run's own under the temporary folder, removed when the run ends, so
// that two runs side by side never share or wipe each other's files.
#include <stdlib.h>

#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <vector>

namespace bench {

namespace runfolder_detail {
inline std::vector<std::filesystem::path>& made() {
  static std::vector<std::filesystem::path> folders;
  return folders;
}
inline void removeAll() {
  std::error_code ignored;
  for (const auto& folder : made()) std::filesystem::remove_all(folder, ignored);
}
}  // namespace runfolder_detail

inline std::filesystem::path runFolder(const std::string& name) {
  static std::once_flag cleanup;
  // The list is made before the clean-up is registered, so that it is destroyed only after the
  // clean-up has read it (what is registered last at exit runs first).
  std::call_once(cleanup, [] {
    runfolder_detail::made();
    std::atexit(runfolder_detail::removeAll);
  });
  std::string pattern = (std::filesystem::temp_directory_path() / (name + "-XXXXXX")).string();
  if (!::mkdtemp(pattern.data())) std::abort();  // nowhere to write: nothing can be measured
  runfolder_detail::made().push_back(pattern);
  return pattern;
}

}  // namespace bench
