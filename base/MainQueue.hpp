#pragma once

#include <cstddef>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>

namespace base {

// Where background work hands its results back to the thread that owns the models and the interface.
class MainQueue {
 public:
  using Work = std::function<void()>;
  virtual ~MainQueue() = default;
  virtual void post(Work work) = 0;
  virtual bool isMainThread() const = 0;
};

// A main queue for tests and tools: work waits until the owner drains it.
class ManualMainQueue final : public MainQueue {
 public:
  ManualMainQueue() : owner_(std::this_thread::get_id()) {}

  void post(Work work) override;
  bool isMainThread() const override { return std::this_thread::get_id() == owner_; }

  // Runs posted work, including work posted while draining, until none is left.
  // Answers how many items ran.
  std::size_t drain();
  std::size_t pendingCount() const;

 private:
  mutable std::mutex mutex_;
  std::deque<Work> pending_;
  std::thread::id owner_;
};

}  // namespace base
