#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/Bytes.hpp"

namespace base::hex {

enum class Case { lower, upper };

// The value of one digit of either case, or -1 for any other character.
constexpr int digitValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::string encode(ByteView bytes, Case letters = Case::lower);
// Accepts either case; refuses odd lengths and any other character.
std::optional<Bytes> decode(std::string_view text);
// The same into a place of its own: false unless `text` holds exactly twice `into.size()` digits
// (`into` is then left as it may be).
bool decode(std::string_view text, std::span<std::uint8_t> into);

}  // namespace base::hex
