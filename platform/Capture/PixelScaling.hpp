#pragma once

#include <cstdint>
#include <span>

#include "core/Capture/PixelBuffer.hpp"

namespace tallowmere::platform {

// Shrinks (or stretches) a 32-bit picture to `width` x `height`, each output pixel the mean of
// the input pixels it covers; the fourth byte of every output pixel is 255.
PixelBuffer scalePixels(const std::uint8_t* pixels, int width, int height, int bytesPerRow, int toWidth, int toHeight);

// Draws the pointer over a picture: `cursor` holds premultiplied ARGB words (as the X server
// gives them), `width` x `height`, its top left corner at (`left`, `top`) in the picture; parts
// outside the picture are left out.
void drawCursor(PixelBuffer& picture, std::span<const std::uint32_t> cursor, int width, int height, int left, int top);

}  // namespace tallowmere::platform
