/*
 * Keeps one waiting piece in a shared slot that `submit` fills and a queued turn empties.
 */
#include "core/App/LatestOnlyRuns.hpp"

namespace tallowmere {

LatestOnlyRuns::LatestOnlyRuns(base::SerialQueue& queue) : queue_(queue) {}

bool LatestOnlyRuns::submit(Work work) {
  bool replaced = false;
  {
    std::lock_guard guard(slot_->lock);
    replaced = slot_->waiting.has_value();
    slot_->waiting = std::move(work);
    if (std::exchange(slot_->queued, true)) return replaced;  // the turn already queued takes this one
  }
  // The turn holds the slot itself, so it needs no live `LatestOnlyRuns`.
  queue_.async([slot = slot_] { takeTurn(*slot); });
  return replaced;
}

void LatestOnlyRuns::dropWaiting() {
  std::lock_guard guard(slot_->lock);
  slot_->waiting.reset();
}

void LatestOnlyRuns::takeTurn(Slot& slot) {
  std::optional<Work> work;
  {
    std::lock_guard guard(slot.lock);
    // Taken at the turn, not at submit: with A running and B then C submitted, this finds C.
    work.swap(slot.waiting);
    slot.queued = false;
  }
  if (work && *work) (*work)();
}

}  // namespace tallowmere
