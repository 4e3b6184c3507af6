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

inline Bytes bytesOf(std::string_view text) { return Bytes(text.begin(), text.end()); }
// The bytes of a text where they are, for a call that takes bytes; valid while the text is.
inline ByteView viewOf(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}
inline std::string textOf(ByteView bytes) { return std::string(bytes.begin(), bytes.end()); }
// The bytes read as text where they are, for a parser or a comparison; valid while the bytes are.
inline std::string_view textViewOf(ByteView bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace base
