// The header reader over any bytes: a size it gives is positive, and small enough that the
// pixel count of the checks made with it cannot overflow.
#include "core/Formats/ImageHeader.hpp"
#include "fuzz/FuzzTarget.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using tallowmere::fuzz::require;
  const auto facts = tallowmere::ImageHeader::read(base::ByteView(data, size));
  if (!facts) return 0;
  require(facts->pixelWidth > 0 && facts->pixelHeight > 0, "a size read is positive");
  require(facts->pixelWidth <= 0x7FFF'FFFF && facts->pixelHeight <= 0x7FFF'FFFF, "a side is one a PNG allows");
  return 0;
}
