#include "app/UI/CoalescedCall.hpp"

#include <QTimer>

namespace tallowmere::app {

CoalescedCall::CoalescedCall(QObject& owner, std::function<void()> call) : owner_(owner), call_(std::move(call)) {}

void CoalescedCall::ask(int delayMs) {
  if (queued_) return;
  queued_ = true;
  QTimer::singleShot(delayMs, &owner_, [this] {
    // Taken down first, so that the call may ask again for a turn after this one.
    queued_ = false;
    call_();
  });
}

}  // namespace tallowmere::app
