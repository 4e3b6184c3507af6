#include "app/UI/CoalescedCall.hpp"

#include <utility>

namespace tallowmere::app {

CoalescedCall::CoalescedCall(QObject& owner, std::function<void()> call)
    : call_(std::move(call)), timer_(new QTimer(&owner)) {
  timer_->setSingleShot(true);
  // A single-shot timer is inactive again before its call, so the call may ask for a turn after this one.
  QObject::connect(timer_, &QTimer::timeout, &owner, [this] { call_(); });
}

// The timer goes with the call, its connection with it; with the owner, if the owner goes first.
CoalescedCall::~CoalescedCall() { delete timer_.data(); }

void CoalescedCall::ask(int delayMs) {
  if (!timer_ || (timer_->isActive() && timer_->remainingTime() <= delayMs)) return;
  timer_->start(delayMs);
}

bool CoalescedCall::queued() const { return timer_ && timer_->isActive(); }

}  // namespace tallowmere::app
