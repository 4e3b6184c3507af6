#pragma once

#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace tallowmere::service {

// Threads that each wait, under one lock, for a count to reach their own number: the requests of a
// commit group waiting for their group. A group's end wakes only the threads whose number it
// reached, so that the many requests of later groups sleep on instead of waking to find theirs not
// yet done and sleeping again (with eight clients that was most of the service's thread switches).
class NumberedWaits {
  struct Waiting {
    std::condition_variable woken;
    bool listed = true;  // under the lock
  };

 public:
  using Lock = std::unique_lock<std::mutex>;
  // The waits a count has reached, taken under the lock and woken once it is free (`wake`), so
  // that each thread woken takes the lock at once instead of finding it held.
  using Reached = std::vector<std::shared_ptr<Waiting>>;

  // Waits on `held` until `reached()`, woken when the count reaches `number`.
  template <typename Predicate>
  void wait(Lock& held, std::uint64_t number, Predicate reached) {
    if (reached()) return;
    auto waiting = std::make_shared<Waiting>();
    const auto at = waiting_.emplace(number, waiting);
    waiting->woken.wait(held, reached);
    if (waiting->listed) waiting_.erase(at);
  }

  // Under the lock: the waits of every number up to `count`, no longer listed.
  Reached reachedUpTo(std::uint64_t count) {
    Reached reached;
    const auto end = waiting_.upper_bound(count);
    for (auto each = waiting_.begin(); each != end; ++each) {
      each->second->listed = false;
      reached.push_back(std::move(each->second));
    }
    waiting_.erase(waiting_.begin(), end);
    return reached;
  }

  // Under the lock: the waits of exactly `number`, no longer listed (the thread of that number is
  // woken for something else than the count).
  Reached reachedAt(std::uint64_t number) {
    Reached reached;
    const auto [from, to] = waiting_.equal_range(number);
    for (auto each = from; each != to; ++each) {
      each->second->listed = false;
      reached.push_back(std::move(each->second));
    }
    waiting_.erase(from, to);
    return reached;
  }

  // Under the lock: the lowest number waiting, when one up to `count` does.
  std::optional<std::uint64_t> firstUpTo(std::uint64_t count) const {
    if (waiting_.empty() || waiting_.begin()->first > count) return std::nullopt;
    return waiting_.begin()->first;
  }

  // Once the lock is free.
  static void wake(const Reached& reached) {
    for (const auto& waiting : reached) waiting->woken.notify_one();
  }

 private:
  std::multimap<std::uint64_t, std::shared_ptr<Waiting>> waiting_;
};

}  // namespace tallowmere::service
