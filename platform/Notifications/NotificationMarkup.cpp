/*
 * Copies a notification body character by character, replacing what markup would interpret and
 * what is not valid UTF-8. `sequenceLength` decides at each position whether a whole, valid
 * character starts there, and the escaping loop moves on by that length, or by one byte when there
 * is none.
 */
#include "platform/Notifications/NotificationMarkup.hpp"

namespace tallowmere::platform {

namespace {

// The length of the valid UTF-8 sequence starting at `i`, or 0 when none starts there.
std::size_t sequenceLength(std::string_view text, std::size_t i) {
  auto byte = [&](std::size_t at) { return static_cast<unsigned char>(text[at]); };
  unsigned char lead = byte(i);
  // The lead byte's top bits give the length: 0xC3 >> 5 is 0x6, so two bytes; a stray continuation
  // byte such as 0x80 fits no pattern and gives 0.
  std::size_t length = lead < 0x80 ? 1 : (lead >> 5) == 0x6 ? 2 : (lead >> 4) == 0xE ? 3 : (lead >> 3) == 0x1E ? 4 : 0;
  if (length == 0 || i + length > text.size()) return 0;
  for (std::size_t k = 1; k < length; ++k)
    if ((byte(i + k) & 0xC0) != 0x80) return 0;
  // The mask keeps the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07 for
  // four.
  std::uint32_t point = length == 1 ? lead : lead & (0x7F >> length);
  for (std::size_t k = 1; k < length; ++k) point = point << 6 | (byte(i + k) & 0x3F);
  // Indexed by length, the least code point that needs so many bytes. It rejects overlong forms:
  // C0 AF decodes to 0x2F, below 0x80.
  static constexpr std::uint32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
  if (point < smallest[length] || point > 0x10FFFF || (point >= 0xD800 && point <= 0xDFFF)) return 0;
  return length;
}

}  // namespace

std::string notificationMarkupEscaped(std::string_view text) {
  std::string out;
  for (std::size_t i = 0; i < text.size();) {
    std::size_t length = sequenceLength(text, i);
    if (length == 0) {
      out += "\xEF\xBF\xBD";  // U+FFFD
      // Only one byte is skipped, so a valid character right after a broken lead byte is kept.
      ++i;
      continue;
    }
    if (length == 1) {
      char c = text[i];
      switch (c) {
        // The output is never read again, so the ampersands of added entities stay single, while
        // an `&amp;` already in the input becomes `&amp;amp;`.
        case '&':
          out += "&amp;";
          break;
        case '<':
          out += "&lt;";
          break;
        case '>':
          out += "&gt;";
          break;
        case '"':
          out += "&quot;";
          break;
        case '\'':
          out += "&apos;";
          break;
        default:
          if (c == '\n' || static_cast<unsigned char>(c) >= 0x20) {
            if (c != 0x7F) out += c;
          }
      }
    } else {
      out.append(text.substr(i, length));
    }
    i += length;
  }
  return out;
}

}  // namespace tallowmere::platform
