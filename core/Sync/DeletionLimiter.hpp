#pragma once

#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace tallowmere {

class RecordStore;

// The hourly limit of record deletions from the service carried out on this computer: at most 10
// within 3600 s, for the record sync and the sharing pass together. With a store, the moments are
// kept there (to the millisecond) and read back when the limiter is made, so that starting the
// program again grants no new deletions. The store is not held open by the limiter: once it is
// gone (all data deleted), the moments stay in memory.
class DeletionLimiter {
 public:
  using Moment = std::chrono::system_clock::time_point;
  static constexpr std::int64_t limit = 10;
  static constexpr std::chrono::seconds window{3600};

  DeletionLimiter() = default;
  explicit DeletionLimiter(std::shared_ptr<RecordStore> store);

  // Whether `count` more deletions at `at` would make more than the limit; false for 0 or fewer.
  bool wouldPass(std::int64_t count, Moment at);
  void note(Moment at);
  std::int64_t recent(Moment at);

  // Checks and notes one deletion under one lock hold, so two callers racing cannot both slip
  // under the limit: true when the deletion may go ahead (it is then noted).
  bool admit(Moment at);
  // Takes back a deletion admitted at `at` that was not carried out after all.
  void withdraw(Moment at);

 private:
  std::int64_t pruneAndCount(Moment at);
  // Under the lock: the moments as they now stand, into the store.
  void keep();

  std::weak_ptr<RecordStore> store_;
  std::mutex mutex_;
  std::vector<Moment> applied_;
};

}  // namespace tallowmere
