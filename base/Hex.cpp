#include "base/Hex.hpp"

#include <array>
#include <cstdint>

namespace base::hex {

std::string encode(ByteView bytes, Case letters) {
  const char* digits = letters == Case::lower ? "0123456789abcdef" : "0123456789ABCDEF";
  std::string out;
  out.reserve(bytes.size() * 2);
  for (auto b : bytes) {
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 0x0F]);
  }
  return out;
}

namespace {

// Each character's digit value, -1 for none: one look-up a character instead of three ranges
// (a feed reads a digest of 64 digits for every archive it lists).
constexpr auto digitValues = [] {
  std::array<std::int8_t, 256> values{};
  for (int c = 0; c < 256; ++c) values[std::size_t(c)] = static_cast<std::int8_t>(digitValue(static_cast<char>(c)));
  return values;
}();

}  // namespace

bool decode(std::string_view text, std::span<std::uint8_t> into) {
  if (text.size() != 2 * into.size()) return false;
  for (std::size_t i = 0; i < into.size(); ++i) {
    const int high = digitValues[static_cast<unsigned char>(text[2 * i])];
    const int low = digitValues[static_cast<unsigned char>(text[2 * i + 1])];
    if ((high | low) < 0) return false;
    into[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  return true;
}

std::optional<Bytes> decode(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  Bytes out(text.size() / 2);
  if (!decode(text, out)) return std::nullopt;
  return out;
}

}  // namespace base::hex
