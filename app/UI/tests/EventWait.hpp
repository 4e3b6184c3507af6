#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

namespace tallowmere::app::testing {

// One turn of a wait on the event loop: handles the events that are due, or else sleeps until the
// next one comes (a posted event, a window's timer) or a few milliseconds pass. A wait for a timer
// of the window's (a debounce of half a second) would otherwise spin a core the whole time; the
// few milliseconds bound the sleep for conditions that another thread changes without an event.
inline void awaitEvents() {
  QTimer pause;
  pause.setSingleShot(true);
  pause.start(5);
  QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
}

}  // namespace tallowmere::app::testing
