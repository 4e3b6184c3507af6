#include "core/Formats/ImageHeader.hpp"

#include <algorithm>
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

// PNG allows widths and heights up to 2^31 - 1 only; every format is held to that bound (a TIFF's
// LONG or a HEIC's extent could say 2^32 - 1), so that width * height stays within 62 bits for
// every caller.
constexpr std::int64_t largestSide = 0x7FFF'FFFF;

std::optional<Facts> sized(Format format, std::int64_t width, std::int64_t height) {
  if (width <= 0 || height <= 0 || width > largestSide || height > largestSide) return std::nullopt;
  return Facts{format, width, height};
}

std::optional<Facts> png(ByteView b) {
  if (!startsWith(b, 0, "\x89PNG\r\n\x1a\n") || !startsWith(b, 12, "IHDR") || b.size() < 24) return std::nullopt;
  return sized(Format::png, big32(b, 16), big32(b, 20));
}

// Past the colour table of `flags` (a screen's or an image's), if it has one.
std::size_t gifPastColourTable(std::uint8_t flags) { return flags & 0x80 ? 3u * (2u << (flags & 0x07)) : 0u; }

// Past a run of data sub-blocks (each a length byte and that many bytes, ended by a zero length);
// nothing when the bytes end first.
std::optional<std::size_t> gifPastSubBlocks(ByteView b, std::size_t at) {
  while (at < b.size()) {
    const std::size_t length = b[at];
    if (length == 0) return at + 1;
    at += 1 + length;
  }
  return std::nullopt;
}

// The decoders disagree on a GIF's size: one draws every frame on the logical screen, another
// takes the first frame's own size, and the GIF library behind it allocates room for every frame
// it reads. The size given is the largest of them all in each direction, so a size check made
// with it holds for any decoder.
std::optional<Facts> gif(ByteView b) {
  if (!(startsWith(b, 0, "GIF87a") || startsWith(b, 0, "GIF89a")) || b.size() < 13) return std::nullopt;
  std::int64_t width = little16(b, 6), height = little16(b, 8);
  std::size_t at = 13 + gifPastColourTable(b[10]);
  bool sawFrame = false;
  while (at < b.size() && b[at] != 0x3B) {
    if (b[at] == 0x21) {  // an extension: its label, then sub-blocks
      const auto past = gifPastSubBlocks(b, at + 2);
      if (!past) break;
      at = *past;
    } else if (b[at] == 0x2C && at + 10 <= b.size()) {  // an image: its descriptor, colours, code size, data
      width = std::max<std::int64_t>(width, little16(b, at + 5));
      height = std::max<std::int64_t>(height, little16(b, at + 7));
      sawFrame = true;
      const auto past = gifPastSubBlocks(b, at + 10 + gifPastColourTable(b[at + 9]) + 1);
      if (!past) break;
      at = *past;
    } else {
      break;
    }
  }
  // The first frame is where decoders take the size from; without it the file is no picture.
  if (!sawFrame) return std::nullopt;
  return sized(Format::gif, width, height);
}

// The markers are walked as the JPEG library walks them: bytes between segments are passed
// over, a run of 0xFF is one marker prefix and 0xFF 0x00 is no marker at all. The size is the
// first frame header's of a process the library decodes; a marker it stops at gives nothing.
std::optional<Facts> jpeg(ByteView b) {
  if (b.size() < 4 || b[0] != 0xFF || b[1] != 0xD8) return std::nullopt;
  std::size_t at = 2;
  while (true) {
    while (at < b.size() && b[at] != 0xFF) ++at;
    while (at < b.size() && b[at] == 0xFF) ++at;
    if (at >= b.size()) return std::nullopt;
    const std::uint8_t marker = b[at++];
    if (marker == 0x00 || (marker >= 0xD0 && marker <= 0xD7) || marker == 0x01) continue;
    const bool decodedFrame = marker == 0xC0 || marker == 0xC1 || marker == 0xC2 || marker == 0xC9 || marker == 0xCA;
    const bool skipped = marker == 0xC4 || marker == 0xCC || (marker >= 0xDB && marker <= 0xDD) ||
                         (marker >= 0xE0 && marker <= 0xEF) || marker == 0xFE;
    if (!decodedFrame && !skipped) return std::nullopt;  // another process, a second start, data or an end first
    if (at + 2 > b.size()) return std::nullopt;
    const std::size_t length = big16(b, at);
    if (length < 2) return std::nullopt;
    if (decodedFrame) {
      if (at + 7 > b.size()) return std::nullopt;
      return sized(Format::jpeg, big16(b, at + 5), big16(b, at + 3));
    }
    at += length;
  }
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

// Only the first directory counts, and in it the first entry of each tag, as the TIFF library
// reads them. A size it would refuse (a count other than one, a type it does not take as a
// number, a negative value) gives nothing.
std::optional<Facts> tiff(ByteView b) {
  const bool little = startsWith(b, 0, std::string_view("II*\0", 4));
  const bool big = startsWith(b, 0, std::string_view("MM\0*", 4));
  if (!little && !big) return std::nullopt;
  auto u16 = [&](std::size_t at) { return little ? little16(b, at) : big16(b, at); };
  auto u32 = [&](std::size_t at) { return little ? little32(b, at) : big32(b, at); };
  if (b.size() < 8) return std::nullopt;
  const std::size_t directory = u32(4);
  if (directory + 2 > b.size()) return std::nullopt;
  auto number = [&](std::size_t entry) -> std::int64_t {
    if (u32(entry + 4) != 1) return 0;
    switch (u16(entry + 2)) {
      case 1:
        return b[entry + 8];  // BYTE
      case 3:
        return u16(entry + 8);  // SHORT
      case 4:
        return u32(entry + 8);  // LONG
      case 6:
        return std::int8_t(b[entry + 8]);  // SBYTE
      case 8:
        return std::int16_t(std::uint16_t(u16(entry + 8)));  // SSHORT
      case 9:
        return std::int32_t(u32(entry + 8));  // SLONG
      default:
        return 0;
    }
  };
  const std::size_t entries = u16(directory);
  std::optional<std::int64_t> width, height;
  for (std::size_t i = 0; i < entries; ++i) {
    const std::size_t entry = directory + 2 + i * 12;
    if (entry + 12 > b.size()) return std::nullopt;
    const std::uint32_t tag = u16(entry);
    if (tag == 256 && !width) width = number(entry);
    if (tag == 257 && !height) height = number(entry);
  }
  return sized(Format::tiff, width.value_or(0), height.value_or(0));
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
