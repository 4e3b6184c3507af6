#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include "base/Bytes.hpp"

namespace tallowmere {

// The rules for the pictures of a problem report, and the seam that draws each one again. Every
// picture is decoded and encoded anew, turned upright, with nothing of the source's metadata
// (camera, place, history) and only its first frame: PNG stays PNG, everything else becomes JPEG.
namespace ReportImages {

inline constexpr int most = 10;
inline constexpr std::int64_t largestBytes = 10'000'000;
// Read from the header before anything is decoded: a small file can describe a huge picture.
inline constexpr std::int64_t largestPixels = 50'000'000;

struct Encoded {
  base::Bytes data;
  std::string contentType;    // "image/png" or "image/jpeg"
  std::string fileExtension;  // "png" or "jpg"
  bool operator==(const Encoded&) const = default;
};

struct TooLarge {
  std::int64_t bytes = 0;
  bool operator==(const TooLarge&) const = default;
};
struct NotImage {
  bool operator==(const NotImage&) const = default;
};
using Refusal = std::variant<TooLarge, NotImage>;

// Whether a file name's extension names a picture type.
bool isImage(std::string_view fileName);
// Whether a media type ("image/png") is a picture type.
bool isImageType(std::string_view mediaType);

}  // namespace ReportImages

// Decodes offered bytes and encodes them again. Implemented over the platform's image codecs.
class ReportImageCoder {
 public:
  virtual ~ReportImageCoder() = default;
  // Never touches the disk. A picture wider and higher than `largestPixels` together is `NotImage`
  // without being decoded.
  virtual std::expected<ReportImages::Encoded, ReportImages::Refusal> recode(base::ByteView bytes) = 0;
};

// A program without image codecs: nothing is a usable picture.
class NoReportImageCoder final : public ReportImageCoder {
 public:
  std::expected<ReportImages::Encoded, ReportImages::Refusal> recode(base::ByteView) override {
    return std::unexpected(ReportImages::NotImage{});
  }
};

namespace ReportImages {
// The whole rule: the type hint (a media type, when the offering side knows one), the size of the
// offered bytes before any decoding, the coder, and the size of what it made.
std::expected<Encoded, Refusal> encode(ReportImageCoder& coder, base::ByteView bytes,
                                       const std::optional<std::string>& typeHint);
}  // namespace ReportImages

}  // namespace tallowmere
