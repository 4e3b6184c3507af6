#pragma once

#include <QPointer>
#include <QTimer>
#include <functional>

namespace tallowmere::app {

// A call put off to a later turn of the event loop and made once, however often it was asked for
// in between: a view that hears of many changes in one turn redraws once, after the last. The
// call is made only while its owner lives (the owner is the timer's context).
class CoalescedCall {
 public:
  CoalescedCall(QObject& owner, std::function<void()> call);
  ~CoalescedCall();
  CoalescedCall(const CoalescedCall&) = delete;
  CoalescedCall& operator=(const CoalescedCall&) = delete;

  // Queues the call `delayMs` from now. One queued already is made once, at the sooner of its
  // own time and this: a change put off to gather others with it never holds back one asked for
  // at once (a key typed in a search field behind a notice from outside the window).
  void ask(int delayMs = 0);
  bool queued() const;

 private:
  std::function<void()> call_;
  QPointer<QTimer> timer_;  // the owner's child, single-shot; gone with the owner
};

}  // namespace tallowmere::app
