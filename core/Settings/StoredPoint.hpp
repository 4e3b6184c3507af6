#pragma once

namespace tallowmere {

// A window origin, stored as a JSON object {"x", "y"}.
struct StoredPoint {
  double x = 0;
  double y = 0;
  bool operator==(const StoredPoint&) const = default;
};

}  // namespace tallowmere
