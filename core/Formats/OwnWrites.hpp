#pragma once

#include <filesystem>
#include <map>
#include <mutex>
#include <string>

#include "base/Clock.hpp"

namespace tallowmere {

// The paths the program itself has just written into record folders. Writers note a path before
// writing; the folder watch asks about a changed document and ignores it while the note is fresh,
// so that the program's own writes do not trigger rescans. Safe to use from any thread.
class OwnWrites {
 public:
  static constexpr std::chrono::seconds seconds{5};

  explicit OwnWrites(const base::Clock& clock) : clock_(clock) {}
  OwnWrites(const OwnWrites&) = delete;
  OwnWrites& operator=(const OwnWrites&) = delete;

  // Remembers the path now, and forgets notes that are no longer fresh.
  void note(const std::filesystem::path& file);
  // True when the path was noted less than `seconds` ago (by the uptime clock).
  bool contains(const std::string& path) const;

 private:
  const base::Clock& clock_;
  mutable std::mutex mutex_;
  std::map<std::string, base::Clock::Duration> written_;
};

}  // namespace tallowmere
