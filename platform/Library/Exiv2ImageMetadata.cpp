#include "platform/Library/Exiv2ImageMetadata.hpp"

#include <exiv2/exiv2.hpp>
#include <exiv2/webpimage.hpp>

#include <cstdint>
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

std::uint64_t exivBigEndian(base::ByteView b, std::size_t at, std::size_t count) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < count; ++i) value = value << 8 | b[at + i];
  return value;
}

// Every top-level box of an ISO media file fits in the bytes there are. exiv2 walks a box for as
// long as it claims to be, however few bytes it has: a box of a claimed gigabyte in a file of
// two hundred bytes would hold the reader for minutes.
bool heifBoxesFit(base::ByteView b) {
  std::size_t at = 0;
  while (at < b.size()) {
    if (b.size() - at < 8) return false;
    std::uint64_t size = exivBigEndian(b, at, 4);
    std::size_t header = 8;
    if (size == 1) {  // a 64-bit size follows the type
      if (b.size() - at < 16) return false;
      size = exivBigEndian(b, at + 8, 8);
      header = 16;
    }
    if (size == 0) return true;  // the last box runs to the end
    if (size < header || size > b.size() - at) return false;
    at += std::size_t(size);
  }
  return true;
}

// The reader of the format the header named, never one exiv2 guesses: its guess may take image
// bytes for a movie and hand them to a reader that trusts their box sizes. (exiv2 0.27 hands its
// objects over in the standard library's deprecated auto_ptr.)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wdeprecated-declarations"
Exiv2::Image::AutoPtr exivReaderFor(ImageHeader::Format format, base::ByteView image) {
  Exiv2::BasicIo::AutoPtr io(new Exiv2::MemIo(reinterpret_cast<const Exiv2::byte*>(image.data()), long(image.size())));
  using Format = ImageHeader::Format;
  switch (format) {
    case Format::png:
      return Exiv2::Image::AutoPtr(new Exiv2::PngImage(io, false));
    case Format::jpeg:
      return Exiv2::Image::AutoPtr(new Exiv2::JpegImage(io, false));
    case Format::tiff:
      return Exiv2::Image::AutoPtr(new Exiv2::TiffImage(io, false));
    case Format::gif:
      return Exiv2::Image::AutoPtr(new Exiv2::GifImage(io));
    case Format::webp:
      return Exiv2::Image::AutoPtr(new Exiv2::WebPImage(io));
    case Format::heic:
      if (!heifBoxesFit(image)) return Exiv2::Image::AutoPtr();
      return Exiv2::Image::AutoPtr(new Exiv2::BmffImage(io, false));
  }
  return Exiv2::Image::AutoPtr();
}
#pragma GCC diagnostic pop

}  // namespace

Exiv2ImageMetadata::Exiv2ImageMetadata() {
  // The XMP parser is set up once for the whole program, before any thread reads XMP.
  static std::once_flag once;
  std::call_once(once, [] {
    Exiv2::XmpParser::initialize();
    Exiv2::enableBMFF(true);  // HEIC pictures are read by the ISO media reader, which checks its boxes
  });
}

std::optional<ImageDateTexts> Exiv2ImageMetadata::dateTexts(base::ByteView image) const {
  if (image.size() > largestRead) return std::nullopt;
  const auto facts = ImageHeader::read(image);
  if (!facts) return std::nullopt;
  try {
    auto opened = exivReaderFor(facts->format, image);
    if (!opened.get() || !opened->good()) return std::nullopt;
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
