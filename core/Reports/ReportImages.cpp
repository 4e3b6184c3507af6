#include "core/Reports/ReportImages.hpp"

#include <algorithm>
#include <array>
#include <cctype>

namespace tallowmere::ReportImages {

namespace {
std::string reportImagesLower(std::string_view text) {
  std::string out(text);
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return out;
}
}  // namespace

bool isImage(std::string_view fileName) {
  static constexpr std::array<std::string_view, 14> extensions{"png",  "jpg",  "jpeg", "gif", "bmp", "tif",  "tiff",
                                                               "webp", "heic", "heif", "ico", "svg", "avif", "jxl"};
  auto dot = fileName.rfind('.');
  if (dot == std::string_view::npos || fileName.find('/', dot) != std::string_view::npos) return false;
  auto extension = reportImagesLower(fileName.substr(dot + 1));
  return std::ranges::find(extensions, extension) != extensions.end();
}

bool isImageType(std::string_view mediaType) { return reportImagesLower(mediaType).starts_with("image/"); }

std::expected<Encoded, Refusal> encode(ReportImageCoder& coder, base::ByteView bytes,
                                       const std::optional<std::string>& typeHint) {
  if (typeHint && !isImageType(*typeHint)) return std::unexpected(NotImage{});
  if (static_cast<std::int64_t>(bytes.size()) > largestBytes)
    return std::unexpected(TooLarge{static_cast<std::int64_t>(bytes.size())});
  auto encoded = coder.recode(bytes);
  if (!encoded) return encoded;
  if (static_cast<std::int64_t>(encoded->data.size()) > largestBytes)
    return std::unexpected(TooLarge{static_cast<std::int64_t>(encoded->data.size())});
  return encoded;
}

}  // namespace tallowmere::ReportImages
