#pragma once

#include <mutex>
#include <optional>

#include "base/UUID.hpp"

namespace tallowmere {

// The record the player has loaded, readable from any thread. The player writes it on the main
// thread; the folder of downloaded copies reads it while it makes room on a recording's or the
// downloader's thread, so that a copy being played is never removed under the player.
class PlayedRecord {
 public:
  void set(const std::optional<base::UUID>& recordID) {
    std::lock_guard guard(mutex_);
    recordID_ = recordID;
  }
  std::optional<base::UUID> get() const {
    std::lock_guard guard(mutex_);
    return recordID_;
  }

 private:
  mutable std::mutex mutex_;
  std::optional<base::UUID> recordID_;
};

}  // namespace tallowmere
