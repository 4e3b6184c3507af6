#pragma once

#include <cstdint>

#include "core/Sync/ChangeWatch.hpp"
#include "core/Sync/SyncEngine.hpp"

namespace tallowmere {

// What tests read of the sync engine that the program never asks for; the engine names this class
// its friend, so that its public face is what the program uses.
class SyncEngineProbe {
 public:
  explicit SyncEngineProbe(const SyncEngine& engine) : engine_(engine) {}
  // Whether the long poll of the account's changes is held (not for a service without it).
  bool watchesChanges() const { return engine_.watch_->isRunning() && !engine_.watch_->serviceLacksIt(); }
  // The counters as they stand, without a pass.
  SyncCounts counterValues() const { return engine_.counter_.get(); }
  // How many times the service refused what the engine sent.
  std::int64_t refusalsMet() const { return engine_.refusalsMet_; }

 private:
  const SyncEngine& engine_;
};

inline SyncEngineProbe probeOf(const SyncEngine& engine) { return SyncEngineProbe(engine); }

}  // namespace tallowmere
