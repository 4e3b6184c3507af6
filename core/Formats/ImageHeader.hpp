#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string_view>
#include <utility>

#include "base/Bytes.hpp"
#include "base/EnumText.hpp"

namespace tallowmere {

// The type and pixel size of image bytes, read from the file's header alone. Images come from
// outside (a screenshot dropped on a window, a capture, another device), so their size is known
// and checked before anything decodes them.
namespace ImageHeader {

enum class Format { png, jpeg, tiff, heic, gif, webp };

struct Facts {
  Format format = Format::png;
  std::int64_t pixelWidth = 0;
  std::int64_t pixelHeight = 0;
  bool operator==(const Facts&) const = default;
};

// Nothing when the bytes are none of the formats, or the header gives no positive size, or a side
// over 2^31 - 1 (the largest a PNG may have).
std::optional<Facts> read(base::ByteView bytes);

// "png", "jpg", "tif", "heic", "gif", "webp": the format's text, which is also the extension of
// the kept file (JPEG bytes are always kept as ".jpg", whatever name they came with).
std::string_view extension(Format format);

}  // namespace ImageHeader
}  // namespace tallowmere

template <>
struct base::EnumTexts<tallowmere::ImageHeader::Format> {
  using E = tallowmere::ImageHeader::Format;
  static constexpr std::array<std::pair<E, std::string_view>, 6> cases{{
      {E::png, "png"},
      {E::jpeg, "jpg"},
      {E::tiff, "tif"},
      {E::heic, "heic"},
      {E::gif, "gif"},
      {E::webp, "webp"},
  }};
};
