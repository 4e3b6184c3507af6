#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

#include "base/UUID.hpp"

namespace tallowmere {

// Why reconciliation passes over a record.
enum class HoldSkip {
  held,   // some hold on the record is outstanding
  stale,  // the record was released after the scan in hand began
};

// Records whose files other work is rewriting, kept out of reconciliation. A scan carries the
// counter as it was when the scan began; a release stamps its records with the counter, so a scan
// that began before the release is stale for them. In memory only; the owner guards it with one
// mutex and holds it for one call at a time.
struct HoldOffs {
  std::int64_t count = 0;  // raised by every hold and every release that names a record
  std::map<base::UUID, std::int64_t> held;
  std::map<base::UUID, std::int64_t> released;
  std::set<base::UUID> skippedWhileHeld;

  // An empty list changes nothing.
  void hold(const std::vector<base::UUID>& ids);
  // True when a record that reconciliation passed over while held is now free: a new scan is due.
  bool release(const std::vector<base::UUID>& ids);
  std::optional<HoldSkip> skip(const base::UUID& id, std::optional<std::int64_t> scanCount);
  // Drops the stamps a scan with this count has seen past.
  void forgetReleases(std::int64_t scanCount);

  bool operator==(const HoldOffs&) const = default;
};

}  // namespace tallowmere
