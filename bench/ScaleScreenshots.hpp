#pragma once

// Screenshots as the recorder leaves them in a record: PNG files in the record's "images" folder,
// named by the record's details. Each picture is a made-up desktop (bars of colour, a window with
// lines of "text"), different for every record, so that it compresses as a real one does rather
// than to nothing. Used by the folder writer (tools/LibraryFolders.cpp).
#include <zlib.h>

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>

#include "base/Bytes.hpp"
#include "base/UUID.hpp"
#include "core/Formats/DetailsStore.hpp"
#include "core/Formats/RecordImages.hpp"

namespace bench {

namespace screenshot_detail {

inline void putBig32(base::Bytes& out, std::uint32_t value) {
  for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(value >> shift));
}

inline void putChunk(base::Bytes& out, const char (&type)[5], const base::Bytes& data) {
  putBig32(out, static_cast<std::uint32_t>(data.size()));
  const auto typeAt = out.size();
  out.insert(out.end(), type, type + 4);
  out.insert(out.end(), data.begin(), data.end());
  const auto crc = crc32(0, out.data() + typeAt, static_cast<uInt>(out.size() - typeAt));
  putBig32(out, static_cast<std::uint32_t>(crc));
}

}  // namespace screenshot_detail

// A WIDTH×HEIGHT RGB picture of a desktop, seeded by `seed`.
inline base::Bytes screenshotPng(int width, int height, std::uint64_t seed) {
  using namespace screenshot_detail;
  base::Bytes raw;
  raw.reserve(static_cast<std::size_t>(height) * (1 + static_cast<std::size_t>(width) * 3));
  const std::array<std::uint8_t, 3> desk{static_cast<std::uint8_t>(40 + seed % 50), 70, 110};
  for (int y = 0; y < height; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < width; ++x) {
      std::array<std::uint8_t, 3> pixel = desk;
      const bool inWindow = x > width / 8 && x < width * 7 / 8 && y > height / 10 && y < height * 9 / 10;
      if (y < 28) pixel = {30, 30, 34};  // the top bar
      if (inWindow) {
        pixel = {246, 246, 246};
        // Lines of "text": short runs of dark pixels whose lengths vary with the seed.
        const int row = y / 18;
        const auto word = (static_cast<std::uint64_t>(x / 9) * 2654435761u + row * 40503u + seed) % 7;
        if (y % 18 > 5 && y % 18 < 14 && word > 1) pixel = {60, 60, 66};
      }
      raw.insert(raw.end(), pixel.begin(), pixel.end());
    }
  }
  uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
  base::Bytes packed(packedSize);
  compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()), 6);
  packed.resize(packedSize);

  base::Bytes png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
  base::Bytes header;
  putBig32(header, static_cast<std::uint32_t>(width));
  putBig32(header, static_cast<std::uint32_t>(height));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter, no interlace
  putChunk(png, "IHDR", header);
  putChunk(png, "IDAT", packed);
  putChunk(png, "IEND", {});
  return png;
}

// Adds `count` screenshots, taken through the meeting, to the record in `folder`.
inline bool addScreenshots(const std::filesystem::path& folder, const base::UUID& owner, int count,
                           std::uint64_t seed) {
  auto details = tallowmere::DetailsStore::read(folder);
  if (!details) return false;
  for (int i = 0; i < count; ++i) {
    const auto png = screenshotPng(1440, 900, seed * 31 + static_cast<std::uint64_t>(i));
    tallowmere::RecordImages::Addition addition;
    addition.time = 300.0 + 600.0 * i;
    addition.createdAt = details->startedAt;
    auto image = tallowmere::RecordImages::add(png, addition, folder, base::UUID::random());
    if (!image) return false;
    details->images.push_back(*image);
  }
  return tallowmere::DetailsStore::write(*details, folder, owner).has_value();
}

}  // namespace bench
