#pragma once

namespace tallowmere {

// A window frame, stored as a JSON object {"x", "y", "width", "height"}.
struct StoredFrame {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  bool operator==(const StoredFrame&) const = default;
};

}  // namespace tallowmere
