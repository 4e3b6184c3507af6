#pragma once

#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "base/Bytes.hpp"
#include "core/Capture/Screenshot.hpp"

namespace tallowmere::platform {

// A picture of the screen through the desktop portal's Screenshot, for desktops without X11.
// The portal decides what it shows (it cannot leave windows out) and may ask the person first;
// it hands back a file, whose bytes are returned as they are. Blocks while it waits.
class PortalScreenshot {
 public:
  static constexpr int answerSeconds = 60;

  [[nodiscard]] static std::expected<base::Bytes, ScreenshotFailure> take();
  // The local path of a "file://" address, percent escapes decoded; nothing for another kind
  // of address or a broken escape.
  static std::optional<std::string> filePath(std::string_view uri);
};

}  // namespace tallowmere::platform
