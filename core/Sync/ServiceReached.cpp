/*
 * Keeps numbered listeners under one mutex that `tell` holds through its calls, so a listener must
 * not call back into this object from its own call.
 */
#include "core/Sync/ServiceReached.hpp"

#include <utility>

namespace tallowmere {

std::uint64_t ServiceReached::listen(Listener listener) {
  std::lock_guard guard(mutex_);
  listeners_.emplace(++next_, std::move(listener));
  return next_;
}

void ServiceReached::forget(std::uint64_t listening) {
  std::lock_guard guard(mutex_);
  listeners_.erase(listening);
}

void ServiceReached::tell() {
  std::lock_guard guard(mutex_);
  for (const auto& [number, listener] : listeners_) listener();
}

}  // namespace tallowmere
