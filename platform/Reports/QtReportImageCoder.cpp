/*
 * Turns the bytes of an offered picture into a newly encoded one. The checks run from cheap to
 * dear: recognised format, size from the header, pixel count, and only then the decode. Each
 * failure, in reading or in writing, ends in the same NotImage refusal.
 */
#include "platform/Reports/QtReportImageCoder.hpp"

#include <QBuffer>
#include <QByteArray>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>
#include <QPainter>

namespace tallowmere::platform {

std::expected<ReportImages::Encoded, ReportImages::Refusal> QtReportImageCoder::recode(base::ByteView bytes) {
  using ReportImages::NotImage;
  // The array borrows the caller's memory instead of copying it, so the bytes must stay put until
  // the reader is finished.
  const QByteArray data =
      QByteArray::fromRawData(reinterpret_cast<const char*>(bytes.data()), static_cast<qsizetype>(bytes.size()));
  QBuffer buffer;
  buffer.setData(data);
  if (!buffer.open(QIODevice::ReadOnly)) return std::unexpected(NotImage{});
  QImageReader reader(&buffer);
  reader.setDecideFormatFromContent(true);
  reader.setAutoTransform(true);
  if (!reader.canRead()) return std::unexpected(NotImage{});
  const QByteArray format = reader.format();
  const QSize size = reader.size();
  if (!size.isValid() || size.isEmpty()) return std::unexpected(NotImage{});
  // Widened before multiplying: 50000 by 50000 is 2,500,000,000, more than a 32-bit int holds.
  if (static_cast<std::int64_t>(size.width()) * size.height() > ReportImages::largestPixels)
    return std::unexpected(NotImage{});
  // Qt's own cap on one decode, in megabytes: enough for the largest picture taken, at four bytes
  // a pixel, and nothing beyond.
  reader.setAllocationLimit(static_cast<int>(ReportImages::largestPixels * 4 / (1024 * 1024)) + 1);
  QImage image = reader.read();
  if (image.isNull()) return std::unexpected(NotImage{});

  const bool png = format == "png";
  QImage plain(image.size(), png ? QImage::Format_ARGB32 : QImage::Format_RGB32);
  // JPEG has no transparency, so see-through parts of a source that isn't PNG come out white; a
  // PNG starts clear and keeps its alpha.
  plain.fill(png ? Qt::transparent : Qt::white);
  {
    QPainter painter(&plain);
    painter.drawImage(0, 0, image);
  }
  QByteArray out;
  QBuffer written(&out);
  if (!written.open(QIODevice::WriteOnly)) return std::unexpected(NotImage{});
  QImageWriter writer(&written, png ? "png" : "jpeg");
  if (!png) writer.setQuality(90);
  if (!writer.write(plain)) return std::unexpected(NotImage{});
  ReportImages::Encoded encoded;
  encoded.data.assign(out.begin(), out.end());
  encoded.contentType = png ? "image/png" : "image/jpeg";
  encoded.fileExtension = png ? "png" : "jpg";
  return encoded;
}

}  // namespace tallowmere::platform
