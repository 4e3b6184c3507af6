#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace base {

// Raw bytes as they travel between files, digests, ciphers and encoders.
using Bytes = std::vector<std::uint8_t>;
using ByteView = std::span<const std::uint8_t>;

// Copied whole rather than a byte at a time: the two element types differ, so the range
// constructors would convert each byte on its own, which an unoptimized build does slowly.
inline Bytes bytesOf(std::string_view text) {
  const auto* first = reinterpret_cast<const std::uint8_t*>(text.data());
  return Bytes(first, first + text.size());
}
// The bytes of a text where they are, for a call that takes bytes; valid while the text is.
inline ByteView viewOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}
inline std::string textOf(ByteView bytes) {
  return std::string(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}
// The bytes read as text where they are, for a parser or a comparison; valid while the bytes are.
inline std::string_view textViewOf(ByteView bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace base
