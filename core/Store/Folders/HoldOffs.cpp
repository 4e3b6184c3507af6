/*
 * Counts nested holds per record and orders releases against scans by one shared counter, so a
 * record is skipped until its last hold ends and a later scan comes.
 */
#include "core/Store/Folders/HoldOffs.hpp"

namespace tallowmere {

void HoldOffs::hold(const std::vector<base::UUID>& ids) {
  if (ids.empty()) return;
  ++count;
  for (const auto& id : ids) ++held[id];
}

bool HoldOffs::release(const std::vector<base::UUID>& ids) {
  if (ids.empty()) return false;
  const auto stamp = ++count;
  bool hit = false;
  for (const auto& id : ids) {
    auto found = held.find(id);
    // A record with no hold counts as held once, so it is still stamped below.
    const auto left = (found == held.end() ? 1 : found->second) - 1;
    if (left <= 0) {
      if (found != held.end()) held.erase(found);
      if (skippedWhileHeld.erase(id) > 0) hit = true;
    } else {
      found->second = left;
    }
    released[id] = stamp;
  }
  return hit;
}

std::optional<HoldSkip> HoldOffs::skip(const base::UUID& id, std::optional<std::int64_t> scanCount) {
  if (held.contains(id)) {
    skippedWhileHeld.insert(id);
    return HoldSkip::held;
  }
  auto stamp = released.find(id);
  // With stamp 5, a scan counted 4 is stale and one counted 5 is not; without a count, any stamp
  // is stale.
  if (stamp != released.end() && (!scanCount || *scanCount < stamp->second)) return HoldSkip::stale;
  return std::nullopt;
}

void HoldOffs::forgetReleases(std::int64_t scanCount) {
  // Higher stamps stay: they still make this scan stale.
  std::erase_if(released, [&](const auto& entry) { return entry.second <= scanCount; });
}

}  // namespace tallowmere
