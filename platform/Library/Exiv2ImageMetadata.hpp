#pragma once

#include "core/Media/ImageMetadata.hpp"

namespace tallowmere::platform {

// The date texts of an image's EXIF and XMP metadata, read with exiv2 from the bytes in memory.
// Only bytes whose header is one of the image formats a record keeps are handed to exiv2.
class Exiv2ImageMetadata final : public ImageMetadata {
 public:
  Exiv2ImageMetadata();
  std::optional<ImageDateTexts> dateTexts(base::ByteView image) const override;
};

}  // namespace tallowmere::platform
