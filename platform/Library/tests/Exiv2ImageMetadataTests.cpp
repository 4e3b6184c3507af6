/*
 * Checks the date reader against images made on the spot by Qt and dated by exiv2, and against
 * HEIC files from the source tree. The cases tell two outcomes apart: no value for bytes that are
 * not read as an image, and a value with empty texts for an image that was read but has no date.
 */
#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <exiv2/exiv2.hpp>

#include "base/Files.hpp"
#include "platform/Library/Exiv2ImageMetadata.hpp"
#include "testsupport/SourceFolder.hpp"

namespace tallowmere::platform {
namespace {

base::Bytes picture(const char* format) {
  QImage image(8, 6, QImage::Format_RGB32);
  image.fill(Qt::darkCyan);
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format));
  return base::Bytes(bytes.begin(), bytes.end());
}

base::Bytes imageFile(const char* name) {
  auto read = base::files::readFile(testsupport::sourceFolder() / "core/Library/tests/images" / name);
  // A missing file fails the test here by name, and the caller goes on with empty bytes.
  EXPECT_TRUE(read) << name;
  return read.value_or(base::Bytes{});
}

// The picture with these metadata entries written into it by exiv2.
base::Bytes withMetadata(const base::Bytes& bytes, const std::vector<std::pair<std::string, std::string>>& entries) {
  auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(bytes.data()), long(bytes.size()));
  // Read first, so that writeMetadata writes the picture's own entries back along with the new
  // ones.
  image->readMetadata();
  for (const auto& [key, value] : entries) {
    // True when the key begins with "Exif."; any other key goes to the XMP data.
    if (key.rfind("Exif.", 0) == 0)
      image->exifData()[key] = value;
    else
      image->xmpData()[key] = value;
  }
  image->writeMetadata();
  auto& io = image->io();
  // Writing may leave the position elsewhere, and read starts from the position.
  io.seek(0, Exiv2::BasicIo::beg);
  const auto read = io.read(long(io.size()));
  return base::Bytes(read.pData_, read.pData_ + read.size_);
}

TEST(Exiv2ImageMetadata, ReadsTheDateTextsOfEXIFAndXMP) {
  // Its constructor sets up exiv2's XMP parser, so it is made before the cases, whose withMetadata
  // calls write XMP.
  const Exiv2ImageMetadata reader;
  ImageDateTexts all;
  all.dateTimeOriginal = "2024:05:01 10:20:30";
  all.offsetTimeOriginal = "+02:00";
  all.xmpCreateDate = "2024-05-01T10:20:30Z";
  all.photoshopDateCreated = "2024-05-01T10:20";
  ImageDateTexts xmpOnly;
  xmpOnly.xmpCreateDate = "2024-05-01T10:20:30.250+02:00";
  const struct {
    const char* what;
    base::Bytes bytes;
    std::optional<ImageDateTexts> texts;
  } cases[] = {
      {"a JPEG with every date",
       withMetadata(picture("JPEG"), {{"Exif.Photo.DateTimeOriginal", "2024:05:01 10:20:30"},
                                      {"Exif.Photo.OffsetTimeOriginal", "+02:00"},
                                      {"Xmp.xmp.CreateDate", "2024-05-01T10:20:30Z"},
                                      {"Xmp.photoshop.DateCreated", "2024-05-01T10:20"}}),
       all},
      {"a PNG with an XMP date",
       withMetadata(picture("PNG"), {{"Xmp.xmp.CreateDate", "2024-05-01T10:20:30.250+02:00"}}), xmpOnly},
      {"a JPEG without metadata", picture("JPEG"), ImageDateTexts{}},
      {"text is no image", base::Bytes{'h', 'e', 'l', 'l', 'o'}, std::nullopt},
      {"a HEIC without metadata", imageFile("red-6x4.heic"), ImageDateTexts{}},
      // 194 bytes whose first box claims a gigabyte: read as a movie, the bytes held the reader
      // for minutes. It is not read at all.
      {"a HEIC whose box claims more than the file holds", imageFile("misleading/heic-box-claims-a-gigabyte.heic"),
       std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(reader.dateTexts(c.bytes), c.texts) << c.what;
}

TEST(Exiv2ImageMetadata, ReadsNoMoreThanItsBoundOfBytes) {
  const Exiv2ImageMetadata reader;
  auto dated = withMetadata(picture("JPEG"), {{"Exif.Photo.DateTimeOriginal", "2024:05:01 10:20:30"}});
  // The date is found first, so the refusal below can only come from the size.
  ASSERT_TRUE(reader.dateTexts(dated).value_or(ImageDateTexts{}).dateTimeOriginal);
  // 67,108,865 bytes, one more than the bound, which itself would still be read.
  dated.resize(Exiv2ImageMetadata::largestRead + 1);  // trailing bytes a JPEG reader passes over
  EXPECT_EQ(reader.dateTexts(dated), std::nullopt);
}

}  // namespace
}  // namespace tallowmere::platform
