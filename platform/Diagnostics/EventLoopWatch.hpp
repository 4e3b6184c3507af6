#pragma once

#include <memory>

#include "core/Diagnostics/MainThreadWatch.hpp"

class QObject;

namespace tallowmere::platform {

class ThreadLookTimer;

// Drives a main-thread watch from the main thread's event loop: `aboutToBlock` before the loop
// polls for events, `awake` right after, and a look timer thread that calls `lookNow`. Under GLib's
// main loop (Qt's usual dispatcher here) a source of our own is told both by GLib, since Qt's
// dispatcher signals say "awake" only once per processing call; under Qt's own dispatcher its
// `aboutToBlock` and `awake` signals serve. A loop that never polls (busy with a stream of short
// events) reads as one stretch; the program's loop polls many times a second.
class EventLoopWatch {
 public:
  // On the main thread, once a QCoreApplication exists; the watch is started here.
  explicit EventLoopWatch(std::shared_ptr<MainThreadWatch> watch);
  ~EventLoopWatch();  // disconnects and stops the look thread
  EventLoopWatch(const EventLoopWatch&) = delete;
  EventLoopWatch& operator=(const EventLoopWatch&) = delete;

  // Seconds of CLOCK_MONOTONIC: the watch's clock in the program.
  static double uptimeSeconds();

 private:
  std::shared_ptr<MainThreadWatch> watch_;
  std::shared_ptr<ThreadLookTimer> look_;
  std::unique_ptr<QObject> context_;  // owns the signal connections
  void* source_ = nullptr;            // the GLib source, when the loop is GLib's
};

}  // namespace tallowmere::platform
