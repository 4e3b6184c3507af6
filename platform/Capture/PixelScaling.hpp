#pragma once

#include <cstdint>
#include <span>

#include "core/Capture/PixelBuffer.hpp"

namespace tallowmere::platform {

// Shrinks (or stretches) a 32-bit picture to `toWidth` x `toHeight`, each output pixel the
// rounded mean of the input pixels it covers; the fourth byte of every output pixel is 255.
// Halving both sides (2560 x 1440 to 1280 x 720) takes a path of its own, four pixels at a time.
PixelBuffer scalePixels(const std::uint8_t* pixels, int width, int height, int bytesPerRow, int toWidth, int toHeight);
// The same into `out`, whose width and height say the size wanted; its bytes are reused.
void scaleInto(const std::uint8_t* pixels, int width, int height, int bytesPerRow, PixelBuffer& out);

// Draws the pointer over a picture: `cursor` holds premultiplied ARGB words (as the X server
// gives them), `width` x `height`, its top left corner at (`left`, `top`) in the picture; parts
// outside the picture are left out.
void drawCursor(PixelBuffer& picture, std::span<const std::uint32_t> cursor, int width, int height, int left, int top);
// The same over pixels held elsewhere (a grab's shared memory), `pictureWidth` x `pictureHeight`.
void drawCursor(std::uint8_t* pixels, int pictureWidth, int pictureHeight, int bytesPerRow,
                std::span<const std::uint32_t> cursor, int width, int height, int left, int top);

}  // namespace tallowmere::platform
