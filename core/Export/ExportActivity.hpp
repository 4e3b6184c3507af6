#pragma once

#include <condition_variable>
#include <cstdint>
#include <memory>
#include <mutex>

namespace tallowmere {

// Whether an export is copying record files right now, so that a record's files are not deleted
// under it: a removal waits until every running export has finished its file work.
// Any thread.
class ExportActivity {
 public:
  // Held by an export while it works on files; it counts as finished once its token is gone.
  class Token {
   public:
    explicit Token(std::shared_ptr<ExportActivity> activity) : activity_(std::move(activity)) { activity_->begin(); }
    ~Token() {
      if (activity_) activity_->end();
    }
    Token(Token&& other) noexcept = default;
    Token(const Token&) = delete;
    Token& operator=(const Token&) = delete;
    Token& operator=(Token&&) = delete;

   private:
    std::shared_ptr<ExportActivity> activity_;
  };

  bool isRunning() const {
    std::lock_guard lock(mutex_);
    return running_ > 0;
  }
  // Returns once no export is running; at once when none is.
  void waitUntilIdle() const {
    std::unique_lock lock(mutex_);
    idle_.wait(lock, [this] { return running_ == 0; });
  }

 private:
  void begin() {
    std::lock_guard lock(mutex_);
    ++running_;
  }
  void end() {
    std::lock_guard lock(mutex_);
    if (--running_ == 0) idle_.notify_all();
  }

  mutable std::mutex mutex_;
  mutable std::condition_variable idle_;
  std::int64_t running_ = 0;
};

}  // namespace tallowmere
