// Report pictures drawn again through Qt: upright, without metadata, PNG or JPEG, and refused by
// size before anything is decoded.

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <exiv2/exiv2.hpp>

#include <cstdint>
#include <string>

#include "platform/Reports/QtReportImageCoder.hpp"

namespace tallowmere::platform {
namespace reportimagestest {

// A failed save is reported with EXPECT because gtest's ASSERT macros need a function returning
// void.
base::Bytes encodedPicture(const QImage& image, const char* format) {
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  EXPECT_TRUE(image.save(&buffer, format));
  return base::Bytes(bytes.begin(), bytes.end());
}

// 40 wide and 20 high: red on the left half, blue on the right.
QImage sidewaysPicture() {
  // The two halves differ in colour and the sides in length, so a turn shows in both the pixels
  // and the size.
  QImage image(40, 20, QImage::Format_RGB32);
  image.fill(Qt::blue);
  for (int y = 0; y < 20; ++y)
    for (int x = 0; x < 20; ++x) image.setPixelColor(x, y, Qt::red);
  return image;
}

// Writes Exif data into an in-memory copy of the picture and returns the new bytes. The camera
// model gives the coder something to drop besides the orientation. The value is passed as uint16_t
// because Exif stores orientation as a short.
base::Bytes withOrientation(const base::Bytes& bytes, int orientation) {
  auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(bytes.data()), long(bytes.size()));
  image->readMetadata();
  image->exifData()["Exif.Image.Orientation"] = uint16_t(orientation);
  image->exifData()["Exif.Image.Model"] = "Secret Camera";
  image->writeMetadata();
  auto& io = image->io();
  // Reading starts at the current position, so go back to the beginning to get the whole file.
  io.seek(0, Exiv2::BasicIo::beg);
  const auto read = io.read(long(io.size()));
  return base::Bytes(read.pData_, read.pData_ + read.size_);
}

long exifCount(const base::Bytes& bytes) {
  auto image = Exiv2::ImageFactory::open(reinterpret_cast<const Exiv2::byte*>(bytes.data()), long(bytes.size()));
  image->readMetadata();
  return image->exifData().count();
}

// The checksum that ends a PNG chunk, worked out bit by bit without a table.
std::uint32_t pngCRC(const std::string& bytes) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char byte : bytes) {
    crc ^= byte;
    // The mask stands in for a branch: a lowest bit of 1 makes 0 - 1 wrap to all ones and lets the
    // constant through, a lowest bit of 0 makes the mask zero and leaves just the shift.
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}
// Highest byte first, as PNG wants its numbers: 30000 is 0x7530 and becomes 00 00 75 30.
std::string bigEndian(std::uint32_t value) {
  return {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
}
// The length counts the data alone, while the checksum covers type and data but not the length.
std::string pngChunk(const std::string& type, const std::string& data) {
  return bigEndian(std::uint32_t(data.size())) + type + data + bigEndian(pngCRC(type + data));
}

TEST(QtReportImageCoder, AJPEGMarkedAsTurnedComesOutUprightWithoutMetadata) {
  QtReportImageCoder coder;
  // Orientation 6: the stored picture must be turned a quarter clockwise to be seen upright.
  auto offered = withOrientation(encodedPicture(sidewaysPicture(), "JPEG"), 6);
  // Without this the zero count at the end would prove nothing, since the offered picture might
  // have had no metadata to lose.
  ASSERT_GT(exifCount(offered), 0);
  auto encoded = ReportImages::encode(coder, offered, std::string("image/jpeg"));
  ASSERT_TRUE(encoded);
  EXPECT_EQ(encoded->contentType, "image/jpeg");
  EXPECT_EQ(encoded->fileExtension, "jpg");
  QImage upright;
  ASSERT_TRUE(upright.loadFromData(encoded->data.data(), int(encoded->data.size())));
  EXPECT_EQ(upright.size(), QSize(20, 40));
  // Turned clockwise, the red left half is now on top.
  EXPECT_GT(upright.pixelColor(10, 5).red(), 200);
  // Row 35 lies well inside the lower half, rows 20 to 39. JPEG is lossy, so the colours are
  // tested against a threshold and not for equality.
  EXPECT_GT(upright.pixelColor(10, 35).blue(), 200);
  EXPECT_EQ(exifCount(encoded->data), 0);
}

TEST(QtReportImageCoder, PNGStaysPNGAndOtherPicturesBecomeJPEG) {
  QtReportImageCoder coder;
  struct Case {
    const char* format;
    std::string contentType;
  };
  for (const auto& c : {Case{"PNG", "image/png"}, Case{"BMP", "image/jpeg"}, Case{"PPM", "image/jpeg"}}) {
    // With no content type declared, the format has to be found from the bytes themselves.
    auto encoded = ReportImages::encode(coder, encodedPicture(sidewaysPicture(), c.format), std::nullopt);
    ASSERT_TRUE(encoded) << c.format;
    EXPECT_EQ(encoded->contentType, c.contentType) << c.format;
  }
}

TEST(QtReportImageCoder, RefusesWhatIsNoPictureOrTooLargeBeforeDecodingIt) {
  QtReportImageCoder coder;
  using ReportImages::NotImage;
  using ReportImages::TooLarge;
  const auto png = encodedPicture(sidewaysPicture(), "PNG");
  // The bytes are a good PNG, so it is the declared type alone that gets them refused.
  EXPECT_EQ(ReportImages::encode(coder, png, std::string("text/plain")),
            std::unexpected(ReportImages::Refusal(NotImage{})));
  EXPECT_EQ(ReportImages::encode(coder, base::bytesOf("not a picture at all"), std::nullopt),
            std::unexpected(ReportImages::Refusal(NotImage{})));

  // One byte over the limit; the refusal carries the size that was offered.
  base::Bytes large(10'000'001, 0);
  EXPECT_EQ(ReportImages::encode(coder, large, std::nullopt),
            std::unexpected(ReportImages::Refusal(TooLarge{10'000'001})));
  large.resize(10'000'000);
  EXPECT_EQ(ReportImages::encode(coder, large, std::nullopt), std::unexpected(ReportImages::Refusal(NotImage{})))
      << "ten million bytes pass the size test and are then looked at";

  // A few dozen bytes describing a picture of 30000 by 30000 pixels: refused from its header.
  std::string header = bigEndian(30000) + bigEndian(30000) + std::string{8, 0, 0, 0, 0};
  // Lengths are given because the IDAT data holds zero bytes, and a string made from a bare
  // literal would end at the first one.
  std::string bomb = std::string("\x89PNG\r\n\x1a\n", 8) + pngChunk("IHDR", header) +
                     pngChunk("IDAT", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) + pngChunk("IEND", "");
  // Far below the ten million byte limit, so the refusal that follows can't come from the byte
  // count.
  EXPECT_LT(bomb.size(), 4096u);
  EXPECT_EQ(ReportImages::encode(coder, base::bytesOf(bomb), std::string("image/png")),
            std::unexpected(ReportImages::Refusal(NotImage{})));

  // Only names are judged here: the extension counts in upper case too, and a name without one is
  // no picture.
  EXPECT_TRUE(ReportImages::isImage("shot.png"));
  EXPECT_TRUE(ReportImages::isImage("IMG_1.HEIC"));
  EXPECT_FALSE(ReportImages::isImage("notes.txt"));
  EXPECT_FALSE(ReportImages::isImage("README"));
}

}  // namespace reportimagestest
}  // namespace tallowmere::platform
