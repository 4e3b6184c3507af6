#include "platform/Capture/PixelScaling.hpp"

#include <algorithm>

namespace tallowmere::platform {

PixelBuffer scalePixels(const std::uint8_t* pixels, int width, int height, int bytesPerRow, int toWidth, int toHeight) {
  PixelBuffer out;
  out.width = std::max(toWidth, 0);
  out.height = std::max(toHeight, 0);
  out.bytesPerRow = out.width * 4;
  out.bytes.assign(std::size_t(out.bytesPerRow) * std::size_t(out.height), 0);
  if (width <= 0 || height <= 0 || out.width == 0 || out.height == 0) return out;
  for (int y = 0; y < out.height; ++y) {
    const int top = int(std::int64_t(y) * height / out.height);
    const int bottom = std::max(top + 1, int(std::int64_t(y + 1) * height / out.height));
    std::uint8_t* row = out.bytes.data() + std::size_t(y) * std::size_t(out.bytesPerRow);
    for (int x = 0; x < out.width; ++x) {
      const int left = int(std::int64_t(x) * width / out.width);
      const int right = std::max(left + 1, int(std::int64_t(x + 1) * width / out.width));
      std::uint32_t sum[3] = {0, 0, 0};
      for (int sy = top; sy < bottom; ++sy) {
        const std::uint8_t* source = pixels + std::size_t(sy) * std::size_t(bytesPerRow) + std::size_t(left) * 4;
        for (int sx = left; sx < right; ++sx, source += 4) {
          sum[0] += source[0];
          sum[1] += source[1];
          sum[2] += source[2];
        }
      }
      const std::uint32_t count = std::uint32_t((bottom - top) * (right - left));
      for (int c = 0; c < 3; ++c) row[x * 4 + c] = std::uint8_t((sum[c] + count / 2) / count);
      row[x * 4 + 3] = 255;
    }
  }
  return out;
}

void drawCursor(PixelBuffer& picture, std::span<const std::uint32_t> cursor, int width, int height, int left, int top) {
  if (width <= 0 || height <= 0 || cursor.size() < std::size_t(width) * std::size_t(height)) return;
  for (int y = std::max(0, -top); y < height && top + y < picture.height; ++y) {
    for (int x = std::max(0, -left); x < width && left + x < picture.width; ++x) {
      const std::uint32_t argb = cursor[std::size_t(y) * std::size_t(width) + std::size_t(x)];
      const std::uint32_t alpha = argb >> 24;
      if (alpha == 0) continue;
      std::uint8_t* pixel =
          picture.bytes.data() + std::size_t(top + y) * std::size_t(picture.bytesPerRow) + std::size_t(left + x) * 4;
      const std::uint32_t keep = 255 - alpha;
      // Premultiplied colour: result = cursor + picture x (1 - alpha).
      pixel[0] = std::uint8_t(std::min<std::uint32_t>(255, (argb & 0xff) + (pixel[0] * keep + 127) / 255));
      pixel[1] = std::uint8_t(std::min<std::uint32_t>(255, ((argb >> 8) & 0xff) + (pixel[1] * keep + 127) / 255));
      pixel[2] = std::uint8_t(std::min<std::uint32_t>(255, ((argb >> 16) & 0xff) + (pixel[2] * keep + 127) / 255));
    }
  }
}

}  // namespace tallowmere::platform
