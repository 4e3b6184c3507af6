#include "platform/Capture/PngImage.hpp"

#include <QBuffer>
#include <QImage>

namespace tallowmere::platform {

std::optional<base::Bytes> encodePNG(const PixelBuffer& picture) {
  if (picture.width <= 0 || picture.height <= 0 || picture.bytesPerRow < picture.width * 4 ||
      picture.bytes.size() < std::size_t(picture.bytesPerRow) * std::size_t(picture.height))
    return std::nullopt;
  // Blue, green, red, unused in memory is Qt's RGB32 on a little-endian machine.
  const QImage image(picture.bytes.data(), picture.width, picture.height, picture.bytesPerRow, QImage::Format_RGB32);
  QByteArray encoded;
  QBuffer buffer(&encoded);
  if (!buffer.open(QIODevice::WriteOnly) || !image.save(&buffer, "PNG")) return std::nullopt;
  return base::Bytes(encoded.begin(), encoded.end());
}

}  // namespace tallowmere::platform
