/*
 * Copies values in and out under one mutex, so that a reader on another thread gets a whole
 * configuration, which came into force directly through `apply` or by way of `hold` and
 * `applyPending`.
 */
#include "core/Configuration/RemoteConfigHolder.hpp"

namespace tallowmere {

RemoteConfig RemoteConfigHolder::applied() const {
  std::lock_guard lock(mutex_);
  return held_;
}

marlowgate::ConfigSource RemoteConfigHolder::source() const {
  std::lock_guard lock(mutex_);
  return heldSource_;
}

std::optional<RemoteConfig> RemoteConfigHolder::pending() const {
  std::lock_guard lock(mutex_);
  return waiting_;
}

std::pair<RemoteConfig, marlowgate::ConfigSource> RemoteConfigHolder::appliedWithSource() const {
  std::lock_guard lock(mutex_);
  return {held_, heldSource_};
}

void RemoteConfigHolder::apply(RemoteConfig config, marlowgate::ConfigSource source) {
  std::lock_guard lock(mutex_);
  held_ = std::move(config);
  heldSource_ = source;
  // Otherwise the next `applyPending` would put an older configuration over this one.
  waiting_.reset();
}

void RemoteConfigHolder::hold(RemoteConfig config, marlowgate::ConfigSource source) {
  std::lock_guard lock(mutex_);
  waiting_ = std::move(config);
  pendingSource_ = source;
}

bool RemoteConfigHolder::applyPending() {
  std::lock_guard lock(mutex_);
  if (!waiting_) return false;
  held_ = std::move(*waiting_);
  heldSource_ = pendingSource_;
  // Moving out of an optional leaves it engaged, so without this the next call would apply a
  // moved-from value.
  waiting_.reset();
  return true;
}

}  // namespace tallowmere
