#pragma once

#include <cstddef>

#include "core/Media/ImageMetadata.hpp"

namespace tallowmere::platform {

// The date texts of an image's EXIF and XMP metadata, read with exiv2 from the bytes in memory.
// Only bytes whose header is one of the image formats a record keeps are handed to exiv2, to its
// reader of that format, and never more than `largestRead` of them: exiv2's readers take time in
// proportion to what they are given and what the file claims, and the caller may be waiting.
class Exiv2ImageMetadata final : public ImageMetadata {
 public:
  static constexpr std::size_t largestRead = 64 * 1024 * 1024;

  Exiv2ImageMetadata();
  std::optional<ImageDateTexts> dateTexts(base::ByteView image) const override;
};

}  // namespace tallowmere::platform
