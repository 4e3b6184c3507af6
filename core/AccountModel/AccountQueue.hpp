#pragma once

#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <type_traits>
#include <utility>

#include "base/MainQueue.hpp"
#include "base/SerialQueue.hpp"

namespace tallowmere {

// Where the account model's operations run: one at a time on the queue "app.tallowmere.account" (the
// approval watcher has two of its own under other labels),
// so the service calls and the password stretching (seconds at the ceiling) never hold up the
// main thread. An operation steps onto the main thread for every read or change of the model
// (`onMain`) and hands its answer back there (`start`).
//
// `close` (the model going away, on the main thread) wakes every operation waiting for the main
// thread: it unwinds at its next step without touching the model, and no answer is delivered.
class AccountQueue {
 public:
  explicit AccountQueue(base::MainQueue& mainQueue, std::string label = "app.tallowmere.account");
  ~AccountQueue();
  AccountQueue(const AccountQueue&) = delete;
  AccountQueue& operator=(const AccountQueue&) = delete;

  // Main thread. Waits for the operation under way to unwind; later ones never start.
  void close();

  // Runs `work` on the queue and `done` with its result on the main thread.
  template <typename R>
  void start(std::function<R()> work, std::function<void(R)> done) {
    queue_.async([this, life = life_, work = std::move(work), done = std::move(done)] {
      if (isClosed(*life)) return;
      std::optional<R> result;
      try {
        result.emplace(work());
      } catch (const Gone&) {
        return;
      }
      mainQueue_.post([life, done, value = std::move(*result)]() mutable {
        if (!isClosed(*life) && done) done(std::move(value));
      });
    });
  }
  // Runs `work` on the queue with nothing to hand back.
  void start(std::function<void()> work);

  // From the queue: runs `step` on the main thread and waits for it. On the main thread it runs at once.
  template <typename F>
  auto onMain(F&& step) -> std::invoke_result_t<F&> {
    using R = std::invoke_result_t<F&>;
    if (mainQueue_.isMainThread()) return step();
    struct Box {
      bool ran = false;
      std::conditional_t<std::is_void_v<R>, bool, std::optional<R>> value{};
    };
    auto box = std::make_shared<Box>();
    auto life = life_;
    mainQueue_.post([life, box, &step] {
      // The model is alive exactly while its queue is open: both change only on the main thread.
      if (isClosed(*life)) return;
      if constexpr (std::is_void_v<R>) {
        step();
      } else {
        auto value = step();
        std::lock_guard guard(life->lock);
        box->value.emplace(std::move(value));
      }
      std::lock_guard guard(life->lock);
      box->ran = true;
      life->wake.notify_all();
    });
    std::unique_lock guard(life->lock);
    life->wake.wait(guard, [&] { return box->ran || life->closed; });
    if (!box->ran) throw Gone{};
    if constexpr (!std::is_void_v<R>) return std::move(*box->value);
  }

  bool isCurrent() const { return queue_.isCurrent(); }

  // What a step for the main thread throws once the queue is closed: the operation unwinds. Work
  // of this queue never lets it out; a caller from another thread (the engines' token supplier)
  // answers as if the account were gone.
  struct Gone {};

 private:
  struct Life {
    std::mutex lock;
    std::condition_variable wake;
    bool closed = false;
  };
  static bool isClosed(Life& life) {
    std::lock_guard guard(life.lock);
    return life.closed;
  }

  base::MainQueue& mainQueue_;
  std::shared_ptr<Life> life_ = std::make_shared<Life>();
  base::SerialQueue queue_;
};

}  // namespace tallowmere
