// Hold-offs: the store keeps the bookkeeping, reconciliation and the people acts read and change
// it, each under its mutex for one step.
#include "core/Store/Folders/StoreFolders.hpp"

namespace tallowmere {

void StoreFolders::holdOff(const std::vector<base::UUID>& ids) {
  host_.queue().sync([&] { holdOffs_.change([&](HoldOffs& h) { h.hold(ids); }); });
}

void StoreFolders::releaseHoldOff(const std::vector<base::UUID>& ids) {
  if (ids.empty()) return;
  host_.queue().async([this, ids] {
    const bool due = holdOffs_.change([&](HoldOffs& h) { return h.release(ids); });
    // Outside the mutex: the handler may ask for a scan, which reads the counter.
    if (due) store_.raiseHoldReleased();
  });
}

std::int64_t StoreFolders::holdCount() const {
  return holdOffs_.change([](HoldOffs& h) { return h.count; });
}

}  // namespace tallowmere
