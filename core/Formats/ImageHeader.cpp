#include "core/Formats/ImageHeader.hpp"

#include <array>
#include <cstring>

namespace tallowmere::ImageHeader {
namespace {

using base::ByteView;

std::uint32_t big16(ByteView b, std::size_t at) { return std::uint32_t(b[at]) << 8 | b[at + 1]; }
std::uint32_t big32(ByteView b, std::size_t at) { return big16(b, at) << 16 | big16(b, at + 2); }
std::uint32_t little16(ByteView b, std::size_t at) { return std::uint32_t(b[at + 1]) << 8 | b[at]; }
std::uint32_t little24(ByteView b, std::size_t at) { return little16(b, at) | std::uint32_t(b[at + 2]) << 16; }
std::uint32_t little32(ByteView b, std::size_t at) { return little16(b, at) | little16(b, at + 2) << 16; }

bool startsWith(ByteView b, std::size_t at, std::string_view text) {
  return b.size() >= at + text.size() && std::memcmp(b.data() + at, text.data(), text.size()) == 0;
}

std::optional<Facts> sized(Format format, std::int64_t width, std::int64_t height) {
  if (width <= 0 || height <= 0) return std::nullopt;
  return Facts{format, width, height};
}

std::optional<Facts> png(ByteView b) {
  if (!startsWith(b, 0, "\x89PNG\r\n\x1a\n") || !startsWith(b, 12, "IHDR") || b.size() < 24) return std::nullopt;
  return sized(Format::png, big32(b, 16), big32(b, 20));
}

std::optional<Facts> gif(ByteView b) {
  if (!(startsWith(b, 0, "GIF87a") || startsWith(b, 0, "GIF89a")) || b.size() < 10) return std::nullopt;
  return sized(Format::gif, little16(b, 6), little16(b, 8));
}

// The frame header (SOF) of any coding process gives the size; markers before it are skipped.
std::optional<Facts> jpeg(ByteView b) {
  if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return std::nullopt;
  std::size_t at = 2;
  while (at + 4 <= b.size()) {
    if (b[at] != 0xFF) return std::nullopt;
    const std::uint8_t marker = b[at + 1];
    if (marker == 0xFF) {
      ++at;  // fill byte
      continue;
    }
    if (marker == 0xD8 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) {
      at += 2;
      continue;
    }
    const std::size_t length = big16(b, at + 2);
    if (length < 2) return std::nullopt;
    const bool isFrame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    if (isFrame) {
      if (at + 9 > b.size()) return std::nullopt;
      return sized(Format::jpeg, big16(b, at + 7), big16(b, at + 5));
    }
    if (marker == 0xD9 || marker == 0xDA) return std::nullopt;  // image data without a frame header
    at += 2 + length;
  }
  return std::nullopt;
}

std::optional<Facts> webp(ByteView b) {
  if (!startsWith(b, 0, "RIFF") || !startsWith(b, 8, "WEBP") || b.size() < 30) return std::nullopt;
  if (startsWith(b, 12, "VP8X")) return sized(Format::webp, little24(b, 24) + 1, little24(b, 27) + 1);
  if (startsWith(b, 12, "VP8L") && b[20] == 0x2F) {
    const std::uint32_t bits = little32(b, 21);
    return sized(Format::webp, (bits & 0x3FFF) + 1, ((bits >> 14) & 0x3FFF) + 1);
  }
  if (startsWith(b, 12, "VP8 ") && b[23] == 0x9D && b[24] == 0x01 && b[25] == 0x2A)
    return sized(Format::webp, little16(b, 26) & 0x3FFF, little16(b, 28) & 0x3FFF);
  return std::nullopt;
}

std::optional<Facts> tiff(ByteView b) {
  const bool little = startsWith(b, 0, std::string_view("II*\0", 4));
  const bool big = startsWith(b, 0, std::string_view("MM\0*", 4));
  if (!little && !big) return std::nullopt;
  auto u16 = [&](std::size_t at) { return little ? little16(b, at) : big16(b, at); };
  auto u32 = [&](std::size_t at) { return little ? little32(b, at) : big32(b, at); };
  if (b.size() < 8) return std::nullopt;
  const std::size_t directory = u32(4);
  if (directory + 2 > b.size()) return std::nullopt;
  const std::size_t entries = u16(directory);
  std::int64_t width = 0, height = 0;
  for (std::size_t i = 0; i < entries; ++i) {
    const std::size_t entry = directory + 2 + i * 12;
    if (entry + 12 > b.size()) return std::nullopt;
    const std::uint32_t tag = u16(entry);
    const std::uint32_t type = u16(entry + 2);
    const std::int64_t value = type == 3 ? u16(entry + 8) : type == 4 ? u32(entry + 8) : 0;
    if (tag == 256) width = value;
    if (tag == 257) height = value;
  }
  return sized(Format::tiff, width, height);
}

// An HEIF file of the HEIC brands; its size is the image spatial extent property ("ispe").
std::optional<Facts> heic(ByteView b) {
  if (b.size() < 16 || !startsWith(b, 4, "ftyp")) return std::nullopt;
  static constexpr std::array<std::string_view, 6> brands{"heic", "heix", "heim", "heis", "hevc", "mif1"};
  bool known = false;
  for (auto brand : brands) known = known || startsWith(b, 8, brand);
  if (!known) return std::nullopt;
  for (std::size_t at = 0; at + 20 <= b.size(); ++at)
    if (startsWith(b, at, "ispe")) return sized(Format::heic, big32(b, at + 8), big32(b, at + 12));
  return std::nullopt;
}

}  // namespace

std::optional<Facts> read(ByteView bytes) {
  for (auto reader : {png, jpeg, tiff, heic, gif, webp})
    if (auto facts = reader(bytes)) return facts;
  return std::nullopt;
}

std::string_view extension(Format format) { return base::toText(format); }

}  // namespace tallowmere::ImageHeader
