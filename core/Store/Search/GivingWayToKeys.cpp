#include "core/Store/Search/GivingWayToKeys.hpp"

#include <utility>

#include "core/SQLite/SQLiteConnection.hpp"

namespace tallowmere {

void GivingWayToKeys::begin(SQLiteConnection& db) {
  std::lock_guard guard(lock_);
  working_ = &db;
  keyCame_ = false;
}

bool GivingWayToKeys::settle() {
  std::lock_guard guard(lock_);
  working_ = nullptr;
  return std::exchange(keyCame_, false);
}

void GivingWayToKeys::keyTyped() {
  std::lock_guard guard(lock_);
  // Under the lock, so that a step that settles meanwhile is never interrupted in its commit, and
  // the connection is still the step's (the packing opens another).
  if (!working_) return;
  keyCame_ = true;
  // Each key again: one that came between two statements stopped neither.
  working_->interrupt();
}

}  // namespace tallowmere
