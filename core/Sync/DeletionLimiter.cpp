/*
 * Keeps the moments of applied deletions and tells whether another still fits within the window.
 * The moments live in memory under one lock, and `note`, `admit` and `withdraw` write the whole
 * list to the store while it still exists. A caller either asks `wouldPass` and later calls
 * `note`, or uses `admit`, with `withdraw` for a deletion that came to nothing.
 */
#include "core/Sync/DeletionLimiter.hpp"

#include <algorithm>
#include <optional>

#include "core/Store/RecordStore.hpp"
#include "core/Store/Sync/StoreSync.hpp"

namespace tallowmere {

namespace {

using LimiterMilliseconds = std::chrono::milliseconds;

// A kept moment is this program's own writing, but a file can be damaged: one the clock cannot
// hold is dropped rather than converted.
std::optional<DeletionLimiter::Moment> limiterMomentOf(std::int64_t milliseconds) {
  constexpr auto most =
      std::chrono::duration_cast<LimiterMilliseconds>(DeletionLimiter::Moment::duration::max()).count();
  // The largest whole millisecond is refused too, which keeps the conversion to the clock's own
  // ticks from overflowing.
  if (milliseconds < 0 || milliseconds >= most) return std::nullopt;
  return DeletionLimiter::Moment(
      std::chrono::duration_cast<DeletionLimiter::Moment::duration>(LimiterMilliseconds(milliseconds)));
}

}  // namespace

DeletionLimiter::DeletionLimiter(std::shared_ptr<RecordStore> store) : store_(store) {
  if (!store) return;
  for (const auto milliseconds : store->sync().deletionMoments())
    if (auto moment = limiterMomentOf(milliseconds)) applied_.push_back(*moment);
}

void DeletionLimiter::keep() {
  const auto store = store_.lock();
  if (!store) return;
  std::vector<std::int64_t> moments;
  moments.reserve(applied_.size());
  for (const auto moment : applied_)
    moments.push_back(std::chrono::duration_cast<LimiterMilliseconds>(moment.time_since_epoch()).count());
  (void)store->sync().setDeletionMoments(moments);
}

// Needs the lock held. Just the list in memory shrinks here; the store gets the shorter one at the
// next `keep`. A moment exactly 3600 s old no longer counts.
std::int64_t DeletionLimiter::pruneAndCount(Moment at) {
  // A moment later than `at` (the clock was set back) has a negative age and still counts.
  std::erase_if(applied_, [&](Moment moment) { return at - moment >= window; });
  return static_cast<std::int64_t>(applied_.size());
}

bool DeletionLimiter::wouldPass(std::int64_t count, Moment at) {
  if (count <= 0) return false;
  std::lock_guard guard(mutex_);
  // With 8 moments left, 2 more make 10 and fit, while 3 more make 11 and would pass the limit.
  return count + pruneAndCount(at) > limit;
}

void DeletionLimiter::note(Moment at) {
  std::lock_guard guard(mutex_);
  applied_.push_back(at);
  keep();
}

std::int64_t DeletionLimiter::recent(Moment at) {
  std::lock_guard guard(mutex_);
  return pruneAndCount(at);
}

bool DeletionLimiter::admit(Moment at) {
  std::lock_guard guard(mutex_);
  if (1 + pruneAndCount(at) > limit) return false;
  applied_.push_back(at);
  keep();
  return true;
}

void DeletionLimiter::withdraw(Moment at) {
  std::lock_guard guard(mutex_);
  // Searched from the newest end, and of several equal moments just one goes.
  // `std::next(found).base()` is the forward iterator to the element `found` points at.
  auto found = std::find(applied_.rbegin(), applied_.rend(), at);
  if (found == applied_.rend()) return;
  applied_.erase(std::next(found).base());
  keep();
}

}  // namespace tallowmere
