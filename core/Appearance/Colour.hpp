#pragma once

#include <cstdint>

namespace tallowmere {

// An sRGB colour, each component a fraction from 0 to 1.
struct Colour {
  double red = 0;
  double green = 0;
  double blue = 0;
  double alpha = 1;

  // From six hexadecimal digits RRGGBB.
  static constexpr Colour hex(std::uint32_t rgb, double alpha = 1) {
    return {((rgb >> 16) & 0xFF) / 255.0, ((rgb >> 8) & 0xFF) / 255.0, (rgb & 0xFF) / 255.0, alpha};
  }
  constexpr Colour withAlpha(double newAlpha) const { return {red, green, blue, newAlpha}; }
  bool operator==(const Colour&) const = default;
};

// How the desktop draws: light or dark, and whether it asks for increased contrast.
struct Appearance {
  bool dark = false;
  bool highContrast = false;
  bool operator==(const Appearance&) const = default;
};

}  // namespace tallowmere
