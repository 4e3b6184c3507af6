#pragma once

#include <mutex>
#include <optional>

namespace tallowmere {

// Lets other threads read the record store until it closes: `close` waits for a read under way and
// turns every later one away, so that no reader still holds the store once it returns.
class StoreReadGate {
 public:
  // What `read` answers, or nothing once closed.
  template <typename Read>
  auto through(Read&& read) -> std::optional<decltype(read())> {
    std::lock_guard guard(lock_);
    if (closed_) return std::nullopt;
    return read();
  }

  void close() {
    std::lock_guard guard(lock_);
    closed_ = true;
  }

 private:
  std::mutex lock_;
  bool closed_ = false;
};

}  // namespace tallowmere
