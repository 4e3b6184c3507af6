#pragma once

#include <cstdint>
#include <mutex>

#include "core/Sync/ChangeWatch.hpp"
#include "core/Sync/SyncEngine.hpp"

namespace tallowmere {

// What tests read of the sync engine and its change watch that the program never asks for; each
// names its probe its friend, so that its public face is what the program uses.

class ChangeWatchProbe {
 public:
  explicit ChangeWatchProbe(const ChangeWatch& watch) : watch_(watch) {}
  // Whether the last poll was refused as a route the service does not have.
  bool serviceLacksIt() const {
    std::lock_guard guard(watch_.mutex_);
    return watch_.lacking_;
  }

 private:
  const ChangeWatch& watch_;
};

inline ChangeWatchProbe probeOf(const ChangeWatch& watch) { return ChangeWatchProbe(watch); }

class SyncEngineProbe {
 public:
  explicit SyncEngineProbe(const SyncEngine& engine) : engine_(engine) {}
  // Whether the long poll of the account's changes is held (not for a service without it).
  bool watchesChanges() const { return engine_.watch_->isRunning() && !probeOf(*engine_.watch_).serviceLacksIt(); }
  // The counters as they stand, without a pass.
  SyncCounts counterValues() const { return engine_.counter_.get(); }
  // How many times the service refused what the engine sent.
  std::int64_t refusalsMet() const { return engine_.refusalsMet_; }

 private:
  const SyncEngine& engine_;
};

inline SyncEngineProbe probeOf(const SyncEngine& engine) { return SyncEngineProbe(engine); }

}  // namespace tallowmere
