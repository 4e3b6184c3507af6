#pragma once

#include <mutex>
#include <utility>

namespace base {

// One value behind a mutex of its own, so that it can be read and changed from any thread.
// Every access holds the mutex for that access only; never take a second lock inside `change`.
template <typename T>
class Locked {
 public:
  Locked() = default;
  explicit Locked(T value) : value_(std::move(value)) {}
  Locked(const Locked&) = delete;
  Locked& operator=(const Locked&) = delete;

  T get() const {
    std::lock_guard guard(mutex_);
    return value_;
  }
  void set(T value) {
    std::lock_guard guard(mutex_);
    value_ = std::move(value);
  }
  // Runs `body` on the value under the mutex and answers what it answers.
  template <typename Body>
  auto change(Body&& body) {
    std::lock_guard guard(mutex_);
    return body(value_);
  }
  // The same for a body that only reads, so that one part of the value is copied, not all of it.
  template <typename Body>
  auto read(Body&& body) const {
    std::lock_guard guard(mutex_);
    return body(std::as_const(value_));
  }

 private:
  mutable std::mutex mutex_;
  T value_{};
};

}  // namespace base
