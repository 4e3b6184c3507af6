#pragma once

#include <mutex>
#include <optional>

#include "core/Capture/SleepGuard.hpp"
#include "platform/Capture/Logind.hpp"

namespace tallowmere::platform {

// Keeps the computer from idle sleep while a recording runs: holds logind's "idle" inhibitor
// lock (mode "block") between `hold` and `release`. Holds do not nest. When logind cannot be
// reached or refuses, the recording goes on without the lock, silently.
class IdleSleepGuard final : public SleepGuard {
 public:
  ~IdleSleepGuard() override;
  void hold() override;
  void release() override;
  bool isHeld() const;

 private:
  mutable std::mutex lock_;
  std::optional<Logind> logind_;
  int inhibitor_ = -1;
};

}  // namespace tallowmere::platform
