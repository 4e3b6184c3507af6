#pragma once

#include <mutex>
#include <optional>
#include <utility>

#include "core/Configuration/RemoteConfig.hpp"
#include "packages/config/ConfigLoader.hpp"

namespace tallowmere {

// The configuration in force, shared by every thread, and one that waits until the application is
// idle. The lock is held only to copy values in or out.
class RemoteConfigHolder {
 public:
  explicit RemoteConfigHolder(RemoteConfig initial = RemoteConfig{RemoteConfig::builtIn()})
      : held_(std::move(initial)) {}
  RemoteConfigHolder(const RemoteConfigHolder&) = delete;
  RemoteConfigHolder& operator=(const RemoteConfigHolder&) = delete;

  RemoteConfig applied() const;
  marlowgate::ConfigSource source() const;
  std::optional<RemoteConfig> pending() const;
  // The configuration and its source read in one hold of the lock.
  std::pair<RemoteConfig, marlowgate::ConfigSource> appliedWithSource() const;

  // Puts a configuration in force and drops any waiting one.
  void apply(RemoteConfig config, marlowgate::ConfigSource source);
  // Keeps a configuration waiting, replacing an earlier waiting one.
  void hold(RemoteConfig config, marlowgate::ConfigSource source);
  // Puts the waiting configuration in force; false when none waits.
  bool applyPending();

 private:
  mutable std::mutex mutex_;
  RemoteConfig held_;
  std::optional<RemoteConfig> waiting_;
  marlowgate::ConfigSource heldSource_ = marlowgate::ConfigSource::bundled;
  marlowgate::ConfigSource pendingSource_ = marlowgate::ConfigSource::fetched;
};

}  // namespace tallowmere
