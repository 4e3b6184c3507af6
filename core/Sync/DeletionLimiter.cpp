#include "core/Sync/DeletionLimiter.hpp"

#include <algorithm>

namespace tallowmere {

std::int64_t DeletionLimiter::pruneAndCount(Moment at) {
  // A moment later than `at` (the clock was set back) has a negative age and still counts.
  std::erase_if(applied_, [&](Moment moment) { return at - moment >= window; });
  return static_cast<std::int64_t>(applied_.size());
}

bool DeletionLimiter::wouldPass(std::int64_t count, Moment at) {
  if (count <= 0) return false;
  std::lock_guard guard(mutex_);
  return count + pruneAndCount(at) > limit;
}

void DeletionLimiter::note(Moment at) {
  std::lock_guard guard(mutex_);
  applied_.push_back(at);
}

std::int64_t DeletionLimiter::recent(Moment at) {
  std::lock_guard guard(mutex_);
  return pruneAndCount(at);
}

bool DeletionLimiter::admit(Moment at) {
  std::lock_guard guard(mutex_);
  if (1 + pruneAndCount(at) > limit) return false;
  applied_.push_back(at);
  return true;
}

void DeletionLimiter::withdraw(Moment at) {
  std::lock_guard guard(mutex_);
  auto found = std::find(applied_.rbegin(), applied_.rend(), at);
  if (found != applied_.rend()) applied_.erase(std::next(found).base());
}

}  // namespace tallowmere
