#pragma once

#include <functional>

class QObject;

namespace tallowmere::app {

// A call put off to a later turn of the event loop and made once, however often it was asked for
// in between: a view that hears of many changes in one turn redraws once, after the last. The
// call is made only while its owner lives (the owner is the timer's context).
class CoalescedCall {
 public:
  CoalescedCall(QObject& owner, std::function<void()> call);

  // Queues the call `delayMs` from now, unless one is queued already (which keeps its own time).
  void ask(int delayMs = 0);
  bool queued() const { return queued_; }

 private:
  QObject& owner_;
  std::function<void()> call_;
  bool queued_ = false;
};

}  // namespace tallowmere::app
