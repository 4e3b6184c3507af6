#pragma once

#include <cstdint>
#include <vector>

namespace tallowmere {

// One picture as screen and camera sources hand it over: 32-bit pixels in the byte order
// blue, green, red, alpha (the fourth byte carries no meaning), rows of `bytesPerRow` bytes
// from the top. A source fills it once and never changes it afterwards, so it is shared
// between threads by reference.
struct PixelBuffer {
  int width = 0;
  int height = 0;
  int bytesPerRow = 0;
  std::vector<std::uint8_t> bytes;  // bytesPerRow x height
  bool operator==(const PixelBuffer&) const = default;
};

}  // namespace tallowmere
