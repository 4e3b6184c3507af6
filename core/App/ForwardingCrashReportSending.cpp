/*
 * Stands in for a sender until `forwardTo` supplies one: `passOn` either calls the target or sets
 * the matching asked flag, and `forwardTo` later replays the flags in a fixed order. `lock_`
 * guards the target and the flags, and is let go before any call into the sender.
 */
#include "core/App/ForwardingCrashReportSending.hpp"

#include <utility>

namespace tallowmere {

void ForwardingCrashReportSending::forwardTo(std::shared_ptr<CrashReportSending> target) {
  bool consentChange = false;
  bool start = false;
  bool kick = false;
  {
    std::lock_guard guard(lock_);
    // Release is final: a sender given after `forwardTo(nullptr)` is ignored.
    if (released_) return;
    if (!target) {
      released_ = true;
      target_.reset();
      return;
    }
    target_ = target;
    // Taken and cleared under the lock, so a second `forwardTo` with another sender does not
    // repeat them.
    consentChange = std::exchange(consentChangeAsked_, false);
    start = std::exchange(startAsked_, false);
    kick = std::exchange(kickAsked_, false);
  }
  // Outside the lock: the sender may call back into whoever asks (a drain runs where it is put).
  if (consentChange) target->consentChanged();
  if (start) target->start();
  if (kick) target->reportAdded();
}

std::shared_ptr<CrashReportSending> ForwardingCrashReportSending::target() const {
  std::lock_guard guard(lock_);
  return target_;
}

void ForwardingCrashReportSending::passOn(bool ForwardingCrashReportSending::*asked,
                                          void (CrashReportSending::*call)()) {
  std::shared_ptr<CrashReportSending> held;
  {
    std::lock_guard guard(lock_);
    if (!target_) {
      if (!released_) this->*asked = true;
      return;
    }
    // This copy keeps the sender alive through the call even if `forwardTo(nullptr)` drops
    // `target_` meanwhile.
    held = target_;
  }
  ((*held).*call)();
}

void ForwardingCrashReportSending::start() {
  passOn(&ForwardingCrashReportSending::startAsked_, &CrashReportSending::start);
}

void ForwardingCrashReportSending::reportAdded() {
  passOn(&ForwardingCrashReportSending::kickAsked_, &CrashReportSending::reportAdded);
}

void ForwardingCrashReportSending::consentChanged() {
  passOn(&ForwardingCrashReportSending::consentChangeAsked_, &CrashReportSending::consentChanged);
}

int ForwardingCrashReportSending::sentSinceLaunch() const {
  auto held = target();
  return held ? held->sentSinceLaunch() : 0;
}

std::optional<base::Clock::WallTime> ForwardingCrashReportSending::lastSentAt() const {
  auto held = target();
  return held ? held->lastSentAt() : std::nullopt;
}

}  // namespace tallowmere
