#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

#include "core/Appearance/Colour.hpp"

namespace tallowmere::platform {

// How the desktop wants windows drawn: light or dark, increased contrast, and still marks in
// place of animation.
struct DesktopLook {
  Appearance appearance;
  bool reduceMotion = false;
  bool operator==(const DesktopLook&) const = default;
};

// The override for tests and screenshots, from TALLOWMERE_APPEARANCE: "light" or "dark",
// optionally followed by "-high" (increased contrast) and "-still" (reduced motion), as in
// "dark-high-still". Nothing for an empty or unknown text.
std::optional<DesktopLook> lookFromOverride(std::string_view text);

// The look in force: the override when set, else the desktop portal's settings
// (org.freedesktop.appearance color-scheme and contrast, and the desktop's animation switch),
// else light with normal contrast and motion.
DesktopLook currentDesktopLook();

// Calls `changed` with the new look whenever the portal reports a change of these settings,
// until the returned object is destroyed. With the override set, nothing changes.
std::unique_ptr<void, void (*)(void*)> watchDesktopLook(std::function<void(DesktopLook)> changed);

}  // namespace tallowmere::platform
