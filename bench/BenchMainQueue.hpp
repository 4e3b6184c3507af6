#pragma once

// The benchmark's own thread as the main thread: work posted from other threads waits until the
// benchmark runs it, and `runUntil` runs such work (never sleeping) until the awaited answer came.
// It notes the longest single step it ran, for benchmarks that report how long the main thread
// was held, the processor time the thread spent in that step and in its busiest step, and how
// often the thread gave up the processor in the longest step: waiting (a lock, a disk) or
// preempted (the machine's load). A long step with little processor time of its own is one of
// those, not work on the main thread.

#include <sys/resource.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <utility>

#include "base/MainQueue.hpp"

namespace benchsupport {

class BenchMainQueue final : public base::MainQueue {
 public:
  using Clock = std::chrono::steady_clock;

  BenchMainQueue() : owner_(std::this_thread::get_id()) {}
  void post(Work work) override {
    std::lock_guard guard(lock_);
    pending_.push_back(std::move(work));
    wake_.notify_all();
  }
  bool isMainThread() const override { return std::this_thread::get_id() == owner_; }
  void runUntil(const std::function<bool()>& finished) {
    while (!finished()) {
      Work work;
      {
        std::unique_lock guard(lock_);
        wake_.wait(guard, [&] { return !pending_.empty(); });
        work = std::move(pending_.front());
        pending_.pop_front();
      }
      const auto start = Clock::now();
      const auto startWorked = threadTime();
      const auto startSwitches = switches();
      work();
      const auto took = Clock::now() - start;
      const auto worked = threadTime() - startWorked;
      const auto switched = switches();
      if (took > longest) {
        longest = took;
        longestWorked = worked;
        longestWaits = switched.first - startSwitches.first;
        longestPreemptions = switched.second - startSwitches.second;
      }
      busiest = std::max(busiest, worked);
    }
  }
  // Clears the figures below.
  void resetSteps() {
    longest = longestWorked = busiest = {};
    longestWaits = longestPreemptions = 0;
  }
  Clock::duration longest{};
  std::chrono::nanoseconds longestWorked{};  // the processor time of the longest step
  std::chrono::nanoseconds busiest{};        // the most processor time of one step
  long longestWaits = 0;                     // the longest step's voluntary switches
  long longestPreemptions = 0;               // and its involuntary ones

  static std::pair<long, long> switches() {
    rusage usage{};
    ::getrusage(RUSAGE_THREAD, &usage);
    return {usage.ru_nvcsw, usage.ru_nivcsw};
  }

  static std::chrono::nanoseconds threadTime() {
    timespec now{};
    ::clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
    return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
  }

 private:
  std::mutex lock_;
  std::condition_variable wake_;
  std::deque<Work> pending_;
  std::thread::id owner_;
};

}  // namespace benchsupport
