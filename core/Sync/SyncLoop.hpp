#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

#include "core/Sync/SyncSleeper.hpp"

namespace tallowmere {

// Paces the passes of one sync actor: the first pass at once, then a poll stretched by up to a
// tenth at random, a nudge debounced into one wake, or the retry wait a failed pass asks for. A
// look asked for now (the person's, or the network's return during a retry wait) cuts whichever
// wait runs. It knows nothing of what a pass does.
//
// Threads: `start`, `stop`, `nudge` and `isRunning` may be called from any thread and never wait
// for a pass. Passes run one at a time on the loop's own thread; the poll timer and the debounce
// sleep on short-lived threads of their own. Destroying the loop stops it and joins them all.
class SyncLoop {
 public:
  struct Pacing {
    double poll = 300;               // seconds between passes when nothing happens
    double debounce = 2;             // seconds from an accepted nudge to its wake
    std::function<double()> random;  // one draw per poll wait, expected in [0, 1)
    std::shared_ptr<SyncSleeper> sleeper;
    // Told, on the loop's thread, the seconds until the next pass each time a wait begins.
    std::function<void(double seconds)> waiting;
  };
  // One pass: nothing to wait for the next poll or wake, or the seconds to sleep before the next
  // pass. It must return promptly once `stop` is requested.
  using Pass = std::function<std::optional<double>(std::stop_token stop)>;

  explicit SyncLoop(Pacing pacing);
  ~SyncLoop();
  SyncLoop(const SyncLoop&) = delete;
  SyncLoop& operator=(const SyncLoop&) = delete;

  bool isRunning() const;
  // Starts the loop with `pass` unless it is running already.
  void start(Pass pass);
  // Cancels the running pass or wait; does not wait for the loop's thread to end.
  void stop();
  // Asks for a pass `debounce` seconds from now; nudges during that time add nothing.
  void nudge();
  // Asks for a pass at once: a wait (poll or retry) ends now, a running pass is followed by one.
  void lookNow();
  // The network is back: a retry wait ends now (answers true). A poll wait or a running pass is
  // left alone, since nothing failed.
  bool networkBack();

  // The poll wait for a draw r: poll × (1 + min(r, 1) / 10), and the bare poll for r ≤ 0.
  static double pollWait(double poll, double r);

 private:
  // The one-slot wake of one run: a wake sent while one is pending replaces it.
  class Wake {
   public:
    void send();
    // A wake that also ends a retry wait.
    void sendNow();
    void endRetry();
    void close();
    // Waits for a pending wake (taking it), the close, or a stop request.
    void next(std::stop_token stop);
    // Waits for the retry's end, a wake sent now (taking it), the close, or a stop request. An
    // ordinary wake stays pending for the wait after the next pass.
    void retryWait(std::stop_token stop);

   private:
    // Raises the flags under the lock, then wakes whoever waits.
    void raise(std::initializer_list<bool Wake::*> flags);

    std::mutex mutex_;
    std::condition_variable_any changed_;
    bool pending_ = false;
    bool urgent_ = false;
    bool retryOver_ = false;
    bool closed_ = false;
  };

  void run(std::stop_token stop, std::shared_ptr<Wake> wake, Pass pass);
  void debounceEnded();
  void timerEnded(std::int64_t number, bool retry);
  // Sleeps `seconds` on a timer of its own while the run waits on its wake.
  void waitFor(std::stop_token stop, Wake& wake, double seconds, bool retry);

  const Pacing pacing_;
  mutable std::mutex mutex_;
  std::optional<std::jthread> task_;
  std::shared_ptr<Wake> wake_;
  bool nudged_ = false;
  bool retrying_ = false;
  std::int64_t wait_ = 0;
  std::vector<std::jthread> ending_;  // stopped runs, joined when the loop goes
  std::jthread debounce_;             // never cut short by `stop`, only when the loop goes
};

}  // namespace tallowmere
