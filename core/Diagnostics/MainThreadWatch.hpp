#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

namespace marlowgate {
class Log;
}

namespace tallowmere {

// Notices when one piece of work keeps the main thread from returning to its event loop for longer
// than a threshold: each such stall is counted, the longest is kept, and a handler is told its
// length once it has ended. Two modes:
//
// - Event-loop mode (`logs` true; the program's): the main event loop's own transitions are the
//   heartbeat. `awake` (the loop just woke) resets the beat, so time spent idle never counts;
//   `aboutToBlock` (the loop is about to wait) and `beatNow` (any other transition) measure. Stalls
//   are logged ("app.main_thread_stalled"), and a look timer on another thread writes further
//   lines while a stall is still going on, 2, 10, 40, 70 … seconds in, flushing the log each time.
// - Beat mode (`logs` false): the platform calls `beatNow` from a main-thread timer every
//   `interval`; a beat late by the threshold or more is a stall. The main thread's processor time
//   is measured too. Nothing is logged.
//
// The clock (`uptime`, seconds, CLOCK_MONOTONIC in the program) and the look timer are injected,
// so every rule runs in tests without waiting. One lock guards the counters; log lines and the
// handler are called after it is released, so a handler may read the counters.
class MainThreadWatch {
 public:
  // The one-shot timer that calls `lookNow` off the main thread.
  class LookTimer {
   public:
    virtual ~LookTimer() = default;
    virtual void schedule(double secondsFromNow) = 0;
    virtual void park() = 0;  // no look until the next schedule
    virtual void cancel() = 0;
  };

  struct Setup {
    std::shared_ptr<marlowgate::Log> log;
    double interval = 0.1;
    double threshold = 0.25;
    bool logs = true;
    std::function<double()> uptime;
    std::function<double()> mainThreadCPU;  // beat mode only: the main thread's processor seconds
    // Event-loop mode: told on the look timer's thread, after each line about a stall still going
    // on, how long it has lasted (the hang sampler starts there).
    std::function<void(double seconds)> stillStalled;
  };

  static constexpr double applicationInterval = 0.1;
  static constexpr double applicationThreshold = 0.25;

  explicit MainThreadWatch(Setup setup);

  // Once, on the main thread. Event-loop mode needs the look timer; beat mode takes none.
  void start(std::shared_ptr<LookTimer> look = nullptr);
  void stop();

  // The event loop's transitions, on the main thread.
  void awake();
  void aboutToBlock();
  void beatNow();
  // On the look timer's thread: writes a line when one is due and rearms the timer.
  void lookNow();

  void setOnStallEnded(std::function<void(double seconds)> handler);
  int stalls() const;
  int longestMilliseconds() const;
  int longestCPUMilliseconds() const;
  void resetLongest();
  // How long the loop has gone without a beat; none while it waits for events or once stopped.
  std::optional<double> stalledSeconds() const;

  // When the n-th line about a stall still going on is due, in seconds since the last beat.
  static double ongoingDue(int n);

 private:
  std::shared_ptr<LookTimer> lookTimer() const;

  const Setup setup_;
  mutable std::mutex lock_;
  double lastBeat_ = 0;
  double lastBeatCPU_ = 0;
  int stallCount_ = 0;
  int longest_ = 0;
  int longestCPU_ = 0;
  int saidOngoing_ = 0;
  bool waiting_ = false;
  bool stopped_ = false;
  std::function<void(double)> stallEnded_;
  std::shared_ptr<LookTimer> look_;
};

}  // namespace tallowmere
