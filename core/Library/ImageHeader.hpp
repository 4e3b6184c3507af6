#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "base/Bytes.hpp"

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

// Nothing when the bytes are none of the formats, or the header gives no positive size.
std::optional<Facts> read(base::ByteView bytes);

// "png", "jpg", "tif", "heic", "gif", "webp".
std::string_view extension(Format format);

}  // namespace ImageHeader
}  // namespace tallowmere
