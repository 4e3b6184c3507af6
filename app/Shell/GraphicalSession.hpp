#pragma once

#include <functional>
#include <string_view>

namespace tallowmere::app {

// Whether the program can open windows at all: a display server is named (X11's DISPLAY or
// WAYLAND_DISPLAY), or Qt was told explicitly which platform to use (QT_QPA_PLATFORM, as the tests
// and screenshots use "offscreen"). Asked before the Qt application object is made, so that a start
// without a desktop ends with a plain sentence instead of Qt's abort.
struct GraphicalSession {
  using Variable = std::function<const char*(const char* name)>;

  static bool isPresent(const Variable& variable);
  static constexpr std::string_view missingMessage =
      "tallowmere: needs a graphical session, and neither DISPLAY nor WAYLAND_DISPLAY is set. "
      "Start it from your desktop, or set DISPLAY to an X server.\n";
};

}  // namespace tallowmere::app
