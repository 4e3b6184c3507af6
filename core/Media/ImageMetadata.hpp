#pragma once

#include <optional>
#include <string>

#include "base/Bytes.hpp"

namespace tallowmere {

// The texts an image carries about when it was taken, as its metadata holds them.
struct ImageDateTexts {
  std::optional<std::string> dateTimeOriginal;      // EXIF DateTimeOriginal, "yyyy:MM:dd HH:mm:ss"
  std::optional<std::string> offsetTimeOriginal;    // EXIF OffsetTimeOriginal, "+02:00"
  std::optional<std::string> xmpCreateDate;         // XMP "xmp:CreateDate"
  std::optional<std::string> photoshopDateCreated;  // XMP "photoshop:DateCreated"
  bool operator==(const ImageDateTexts&) const = default;
};

// Reads the date texts of image bytes (the platform's metadata reader). Images come from outside:
// an implementation reads only the bytes it is given and checks the image's header first.
class ImageMetadata {
 public:
  virtual ~ImageMetadata() = default;
  // Nothing when the bytes cannot be opened as an image.
  virtual std::optional<ImageDateTexts> dateTexts(base::ByteView image) const = 0;
};

// Where no metadata reader is built in: every image opens, and none carries a date.
class NoImageMetadata final : public ImageMetadata {
 public:
  std::optional<ImageDateTexts> dateTexts(base::ByteView) const override { return std::nullopt; }
};

}  // namespace tallowmere
