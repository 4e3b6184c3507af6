/*
 * Guards one descriptor with a mutex and counts each `take`, refused locks included.
 */
#include "platform/Capture/LogindDelayLock.hpp"

#include <unistd.h>

namespace tallowmere::platform {

LogindDelayLock::~LogindDelayLock() { release(); }

void LogindDelayLock::take(std::optional<int> descriptor) {
  std::lock_guard guard(lock_);
  close();
  descriptor_ = descriptor.value_or(-1);
  ++taken_;
}

unsigned LogindDelayLock::taken() const {
  std::lock_guard guard(lock_);
  return taken_;
}

void LogindDelayLock::release() {
  std::lock_guard guard(lock_);
  close();
}

void LogindDelayLock::release(unsigned taken) {
  std::lock_guard guard(lock_);
  // After a second `take` the count is 2, so a late `release(1)` leaves the newer descriptor open.
  if (taken == taken_) close();
}

bool LogindDelayLock::isHeld() const {
  std::lock_guard guard(lock_);
  return descriptor_ >= 0;
}

// Resetting to -1 makes a repeated close harmless.
void LogindDelayLock::close() {
  if (descriptor_ >= 0) ::close(descriptor_);
  descriptor_ = -1;
}

}  // namespace tallowmere::platform
