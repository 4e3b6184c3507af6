/*
 * Keeps a map from path to the uptime of its latest note, guarded by one mutex. Noting a path
 * again renews it, and lookups match the exact path text.
 */
#include "core/Formats/OwnWrites.hpp"

namespace tallowmere {

void OwnWrites::note(const std::filesystem::path& file) {
  const auto now = clock_.uptime();
  std::lock_guard lock(mutex_);
  written_[file.string()] = now;
  std::erase_if(written_, [&](const auto& entry) { return now - entry.second >= seconds; });
}

bool OwnWrites::contains(const std::string& path) const {
  const auto now = clock_.uptime();
  std::lock_guard lock(mutex_);
  auto it = written_.find(path);
  return it != written_.end() && now - it->second < seconds;
}

}  // namespace tallowmere
