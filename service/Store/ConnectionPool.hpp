#pragma once

#include <condition_variable>
#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <utility>
#include <vector>

namespace tallowmere::service {

// Connections of a store's own, made when first needed and kept for the next reader: at most
// `most` exist at once, and a reader past them waits for one to be given back. A connection that
// cannot be made is none (the reader reports the store out of reach), and leaves its place free.
template <class Connection>
class ConnectionPool {
 public:
  using Open = std::function<std::unique_ptr<Connection>()>;

  ConnectionPool(std::size_t most, Open open) : most_(most), open_(std::move(open)) {}

  std::unique_ptr<Connection> take() {
    std::unique_lock held(lock_);
    freed_.wait(held, [&] { return !idle_.empty() || made_ < most_; });
    if (!idle_.empty()) {
      auto connection = std::move(idle_.back());
      idle_.pop_back();
      return connection;
    }
    ++made_;
    held.unlock();
    if (auto opened = open_()) return opened;
    held.lock();
    --made_;
    freed_.notify_one();
    return nullptr;
  }

  void giveBack(std::unique_ptr<Connection> connection) {
    {
      std::lock_guard held(lock_);
      idle_.push_back(std::move(connection));
    }
    freed_.notify_one();
  }

 private:
  const std::size_t most_;
  const Open open_;
  std::mutex lock_;
  std::vector<std::unique_ptr<Connection>> idle_;
  std::size_t made_ = 0;
  std::condition_variable freed_;
};

}  // namespace tallowmere::service
