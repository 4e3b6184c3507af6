/*
 * Decides whether an offered file is accepted as a report picture. The name and type tests look at
 * text alone, while encode runs the whole chain and stops at the first refusal.
 */
#include "core/Reports/ReportImages.hpp"
#include "base/Text.hpp"

#include <algorithm>
#include <array>

namespace tallowmere::ReportImages {

bool isImage(std::string_view fileName) {
  static constexpr std::array<std::string_view, 14> extensions{"png",  "jpg",  "jpeg", "gif", "bmp", "tif",  "tiff",
                                                               "webp", "heic", "heif", "ico", "svg", "avif", "jxl"};
  auto dot = fileName.rfind('.');
  // A slash after the last dot means the dot belongs to a folder, so "shots.png/readme" is no
  // picture.
  if (dot == std::string_view::npos || fileName.find('/', dot) != std::string_view::npos) return false;
  auto extension = base::lowerCased(fileName.substr(dot + 1));
  return std::ranges::find(extensions, extension) != extensions.end();
}

bool isImageType(std::string_view mediaType) { return base::lowerCased(mediaType).starts_with("image/"); }

std::expected<Encoded, Refusal> encode(ReportImageCoder& coder, base::ByteView bytes,
                                       const std::optional<std::string>& typeHint) {
  // A missing hint refuses nothing; the coder then decides.
  if (typeHint && !isImageType(*typeHint)) return std::unexpected(NotImage{});
  if (static_cast<std::int64_t>(bytes.size()) > largestBytes)
    return std::unexpected(TooLarge{static_cast<std::int64_t>(bytes.size())});
  auto encoded = coder.recode(bytes);
  if (!encoded) return encoded;
  // Encoding again can make a picture larger: 9,000,000 bytes that come out as 10,000,001 are
  // refused with the new size.
  if (static_cast<std::int64_t>(encoded->data.size()) > largestBytes)
    return std::unexpected(TooLarge{static_cast<std::int64_t>(encoded->data.size())});
  return encoded;
}

}  // namespace tallowmere::ReportImages
