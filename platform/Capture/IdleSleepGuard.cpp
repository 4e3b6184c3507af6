/*
 * Keeps the inhibitor lock as a file descriptor, which logind honours until it is closed; -1 means
 * not held. One mutex covers all three operations, and repeated calls change nothing.
 */
#include "platform/Capture/IdleSleepGuard.hpp"

#include <unistd.h>

namespace tallowmere::platform {

IdleSleepGuard::~IdleSleepGuard() { release(); }

void IdleSleepGuard::hold() {
  std::lock_guard guard(lock_);
  if (inhibitor_ >= 0) return;
  if (!logind_) logind_ = Logind::connect();
  if (!logind_) return;
  if (auto inhibitor = logind_->inhibit("idle", "Tallowmere is recording", "block")) {
    inhibitor_ = *inhibitor;
  } else {
    logind_.reset();  // try a fresh connection next time: the bus may have restarted
  }
}

void IdleSleepGuard::release() {
  std::lock_guard guard(lock_);
  if (inhibitor_ >= 0) ::close(inhibitor_);
  // Without this a second release would close a number that may by then belong to another file.
  inhibitor_ = -1;
}

bool IdleSleepGuard::isHeld() const {
  std::lock_guard guard(lock_);
  return inhibitor_ >= 0;
}

}  // namespace tallowmere::platform
