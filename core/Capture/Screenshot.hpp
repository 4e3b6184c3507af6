#pragma once

#include <cstdint>
#include <optional>
#include <vector>

namespace tallowmere {

// A screenshot to take: of one display (absent: the one the engine chooses), without the
// listed windows.
struct ScreenshotRequest {
  std::optional<std::uint32_t> displayID;
  std::vector<std::int64_t> excludedWindowNumbers;
  bool operator==(const ScreenshotRequest&) const = default;
};

enum class ScreenshotFailure { notPermitted, unavailable, failed };

}  // namespace tallowmere
