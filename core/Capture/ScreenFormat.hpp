#pragma once

#include <cstdint>
#include <variant>

namespace tallowmere {

// The size of a display as the platform reports it and the size of the frames recorded from it.
struct ScreenFormat {
  int displayWidth = 0;
  int displayHeight = 0;
  int width = 0;
  int height = 0;

  // Keeps the display size and the output width, and picks the even height of at least 2
  // nearest to the display's proportions.
  static ScreenFormat scaled(int displayWidth, int displayHeight, int outputWidth);

  bool operator==(const ScreenFormat&) const = default;
};

// What a running screen source reports.
struct ScreenEvent {
  struct Failed {
    std::int32_t status = -1;
    bool operator==(const Failed&) const = default;
  };
  struct PermissionRevoked {
    bool operator==(const PermissionRevoked&) const = default;
  };

  std::variant<Failed, PermissionRevoked> value;
  bool operator==(const ScreenEvent&) const = default;
};

}  // namespace tallowmere
