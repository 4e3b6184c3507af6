#include "platform/Library/Exiv2ImageMetadata.hpp"

#include <exiv2/exiv2.hpp>

#include <mutex>

#include "core/Formats/ImageHeader.hpp"

namespace tallowmere::platform {

namespace {

template <typename Data, typename Key>
std::optional<std::string> textOf(const Data& data, const char* key) {
  try {
    const auto found = data.findKey(Key(key));
    if (found == data.end()) return std::nullopt;
    return found->toString();
  } catch (...) {
    return std::nullopt;  // a key this exiv2 does not know, or a value it cannot give as text
  }
}

}  // namespace

Exiv2ImageMetadata::Exiv2ImageMetadata() {
  // The XMP parser is set up once for the whole program, before any thread reads XMP.
  static std::once_flag once;
  std::call_once(once, [] { Exiv2::XmpParser::initialize(); });
}

std::optional<ImageDateTexts> Exiv2ImageMetadata::dateTexts(base::ByteView image) const {
  if (!ImageHeader::read(image)) return std::nullopt;
  try {
    auto opened = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(image.data()), long(image.size()));
    if (!opened.get()) return std::nullopt;
    opened->readMetadata();
    ImageDateTexts texts;
    const auto& exif = opened->exifData();
    texts.dateTimeOriginal = textOf<Exiv2::ExifData, Exiv2::ExifKey>(exif, "Exif.Photo.DateTimeOriginal");
    texts.offsetTimeOriginal = textOf<Exiv2::ExifData, Exiv2::ExifKey>(exif, "Exif.Photo.OffsetTimeOriginal");
    const auto& xmp = opened->xmpData();
    texts.xmpCreateDate = textOf<Exiv2::XmpData, Exiv2::XmpKey>(xmp, "Xmp.xmp.CreateDate");
    texts.photoshopDateCreated = textOf<Exiv2::XmpData, Exiv2::XmpKey>(xmp, "Xmp.photoshop.DateCreated");
    return texts;
  } catch (...) {
    return std::nullopt;  // exiv2 reports damaged metadata by throwing
  }
}

}  // namespace tallowmere::platform
