#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <future>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>

namespace base {

// Runs its work one item at a time, in the order given, on a thread of its own.
// The label (e.g. "app.tallowmere.scan") names the thread, so it shows in debuggers and traces.
class SerialQueue {
 public:
  using Work = std::function<void()>;
  using Duration = std::chrono::steady_clock::duration;

  explicit SerialQueue(std::string label);
  ~SerialQueue();  // shuts down
  SerialQueue(const SerialQueue&) = delete;
  SerialQueue& operator=(const SerialQueue&) = delete;

  const std::string& label() const { return label_; }
  bool isCurrent() const;

  // Work given after shutdown is dropped.
  void async(Work work);
  void asyncAfter(Duration delay, Work work);

  // Runs `work` on the queue and waits for its result. Calling it from the queue itself
  // would wait forever, so that is a programming error and aborts.
  template <typename F>
  auto sync(F&& work) -> std::invoke_result_t<F&> {
    using Result = std::invoke_result_t<F&>;
    requireNotCurrent("sync");
    std::packaged_task<Result()> task(std::forward<F>(work));
    auto future = task.get_future();
    if (!enqueue(std::chrono::steady_clock::now(), [&task] { task(); }))
      abortBecause("sync on a queue that has shut down");
    return future.get();
  }

  // Stops taking work, runs everything already due, drops delayed work that is not yet due,
  // and joins the thread. Safe to call twice; not from the queue itself.
  void shutdown();

 private:
  using TimePoint = std::chrono::steady_clock::time_point;

  bool enqueue(TimePoint due, Work work);
  void run();
  void requireNotCurrent(const char* operation) const;
  [[noreturn]] void abortBecause(const char* reason) const;

  std::string label_;
  mutable std::mutex mutex_;
  std::condition_variable wake_;
  std::multimap<std::pair<TimePoint, std::uint64_t>, Work> pending_;
  std::uint64_t nextSequence_ = 0;
  bool stopping_ = false;
  std::thread thread_;
};

}  // namespace base
