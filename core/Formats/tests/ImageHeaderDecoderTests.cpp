// The header reader must never say less than a decoder will allocate: the size checks made
// before decoding (text recognition, previews) rest on it. Each picture here once read smaller
// than its decoder makes it.
#include <gtest/gtest.h>

#include "base/Files.hpp"
#include "core/Formats/ImageHeader.hpp"
#include "testsupport/SourceFolder.hpp"

namespace tallowmere {
namespace {

using Format = ImageHeader::Format;

base::Bytes misleading(const std::string& name) {
  auto read = base::files::readFile(testsupport::sourceFolder() / "core/Library/tests/images/misleading" / name);
  EXPECT_TRUE(read) << name;
  return read.value_or(base::Bytes{});
}

TEST(ImageHeader, GivesTheSizeTheDecodersMakeNotTheOneAHeaderFieldClaims) {
  struct Case {
    const char* file;
    std::optional<ImageHeader::Facts> facts;
  };
  const std::vector<Case> cases = {
      // A screen of 1030 × 4 whose first frame is 1536 × 28160: one decoder makes the frame.
      {"gif-frame-beyond-screen.gif", ImageHeader::Facts{Format::gif, 1536, 28160}},
      // A first frame that fits, then one of 65535 × 65535 the GIF library makes room for.
      {"gif-later-frame-larger.gif", ImageHeader::Facts{Format::gif, 65535, 65535}},
      // Width and length given twice, 50000 first, then 1: the TIFF library keeps the first.
      {"tiff-repeated-size-tags.tif", ImageHeader::Facts{Format::tiff, 50000, 50000}},
      // 0xFF 0x00 is no marker: the frame header right behind it is the one decoded, not the
      // 1 × 1 one inside the APP1 segment that follows.
      {"jpeg-frame-behind-stuffed-zero.jpg", ImageHeader::Facts{Format::jpeg, 60000, 50000}},
      // Sides of 2^32 - 1, which PNG forbids: no size at all rather than one that overflows.
      {"png-sides-beyond-limit.png", std::nullopt},
  };
  for (const Case& c : cases) EXPECT_EQ(ImageHeader::read(misleading(c.file)), c.facts) << c.file;
}

base::Bytes hex(std::string_view text) {
  base::Bytes bytes;
  for (std::size_t i = 0; i + 1 < text.size(); i += 2)
    bytes.push_back(std::uint8_t(std::stoi(std::string(text.substr(i, 2)), nullptr, 16)));
  return bytes;
}

TEST(ImageHeader, GivesNoSizeForAPictureCutBeforeWhatTheDecoderReadsItFrom) {
  const std::vector<std::pair<const char*, std::string_view>> cases = {
      // The screen's size is whole, the first frame's descriptor is cut before its last byte.
      {"a GIF cut inside its first frame's descriptor", "47494638396106040400001f002c00002c000006006e"},
      {"a GIF with no frame",
       "47494638396106000400000000"
       "3b"},
      {"a TIFF whose width is given twice, first as text",
       "49492a0008000000030000010200010000004100000000010300010000000700000001010300010000000500000000000000"},
      {"a JPEG that begins its data before any frame header", "ffd8ffda000801010000003f00ffd9"},
      {"a JPEG whose frame is of a process the decoder does not take",
       "ffd8ffc3000b0800010001010111"
       "00"},
  };
  for (const auto& [shows, bytes] : cases) EXPECT_EQ(ImageHeader::read(hex(bytes)), std::nullopt) << shows;
}

}  // namespace
}  // namespace tallowmere
