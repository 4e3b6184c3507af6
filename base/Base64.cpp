/*
 * Turns bytes into base64 text and back, in either alphabet. Decoding takes text with or without
 * padding but refuses whatever `encode` could not have written.
 */
#include "base/Base64.hpp"

#include <array>

namespace base::base64 {

namespace {
constexpr std::string_view standardLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr std::string_view urlSafeLetters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

std::string_view lettersOf(Alphabet alphabet) {
  return alphabet == Alphabet::standard ? standardLetters : urlSafeLetters;
}

// Maps each byte value to its six bits, with -1 for characters outside the alphabet.
std::array<int, 256> reverseTable(std::string_view letters) {
  std::array<int, 256> table{};
  table.fill(-1);
  for (std::size_t i = 0; i < letters.size(); ++i) table[static_cast<unsigned char>(letters[i])] = static_cast<int>(i);
  return table;
}
}  // namespace

std::string encode(ByteView bytes, Alphabet alphabet, Padding padding) {
  auto letters = lettersOf(alphabet);
  std::string out;
  out.reserve((bytes.size() + 2) / 3 * 4);
  std::size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    std::uint32_t n = bytes[i] << 16 | bytes[i + 1] << 8 | bytes[i + 2];
    out += letters[n >> 18 & 63];
    out += letters[n >> 12 & 63];
    out += letters[n >> 6 & 63];
    out += letters[n & 63];
  }
  std::size_t rest = bytes.size() - i;
  if (rest > 0) {
    // One byte left gives two letters, two give three. The byte 0x4D becomes letters 19 and 16,
    // "TQ", and "==" with padding.
    std::uint32_t n = bytes[i] << 16 | (rest == 2 ? bytes[i + 1] << 8 : 0);
    out += letters[n >> 18 & 63];
    out += letters[n >> 12 & 63];
    if (rest == 2) out += letters[n >> 6 & 63];
    if (padding == Padding::with) out.append(3 - rest, '=');
  }
  return out;
}

std::optional<Bytes> decode(std::string_view text, Alphabet alphabet) {
  static const auto standardTable = reverseTable(standardLetters);
  static const auto urlSafeTable = reverseTable(urlSafeLetters);
  const auto& table = alphabet == Alphabet::standard ? standardTable : urlSafeTable;

  std::size_t padded = 0;
  while (padded < text.size() && padded < 2 && text[text.size() - 1 - padded] == '=') ++padded;
  if (padded > 0 && text.size() % 4 != 0) return std::nullopt;
  auto body = text.substr(0, text.size() - padded);
  // A single letter left over carries six bits, too few for a byte.
  if (body.size() % 4 == 1) return std::nullopt;

  Bytes out;
  out.reserve(body.size() * 3 / 4);
  std::uint32_t buffer = 0;
  int bits = 0;
  for (char c : body) {
    int value = table[static_cast<unsigned char>(c)];
    if (value < 0) return std::nullopt;
    // Bits already written out stay above the low `bits` and drop off the top as the buffer
    // shifts.
    buffer = buffer << 6 | static_cast<std::uint32_t>(value);
    bits += 6;
    if (bits >= 8) {
      bits -= 8;
      out.push_back(static_cast<std::uint8_t>(buffer >> bits & 0xFF));
    }
  }
  // Leftover bits must be zero, so each byte string has one spelling: "TQ" decodes to 0x4D, while
  // "TR" leaves 0001 and is refused.
  if ((buffer & ((1u << bits) - 1)) != 0) return std::nullopt;
  return out;
}

}  // namespace base::base64
