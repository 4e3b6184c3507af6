/*
 * Decides whether a text fits one of four shapes, given by a set of ASCII characters and a
 * greatest length. The public checks pass both to one shared helper, which accepts or refuses the
 * text whole and changes nothing.
 */
#include "packages/logging/DiagnosticRules.hpp"

#include <algorithm>

namespace marlowgate::diagnostic_rules {
namespace {

// Fixed ranges keep the answer independent of the locale, and bytes from 0x80 up, as in UTF-8
// letters, match none of them.
bool lower(unsigned char c) { return c >= 'a' && c <= 'z'; }
bool upper(unsigned char c) { return c >= 'A' && c <= 'Z'; }
bool digit(unsigned char c) { return c >= '0' && c <= '9'; }
bool letterOrDigit(unsigned char c) { return lower(c) || upper(c) || digit(c); }

template <typename Accept>
bool every(std::string_view text, std::size_t maximum, Accept accept) {
  // Without this, all_of would accept an empty text.
  if (text.empty() || text.size() > maximum) return false;
  return std::all_of(text.begin(), text.end(), [&](char c) { return accept(static_cast<unsigned char>(c)); });
}

bool oneOf(unsigned char c, std::string_view set) { return set.find(static_cast<char>(c)) != std::string_view::npos; }

}  // namespace

bool token(std::string_view text) {
  return every(text, 64, [](unsigned char c) { return lower(c) || digit(c) || oneOf(c, "_."); });
}

bool version(std::string_view text) {
  return every(text, 64, [](unsigned char c) { return letterOrDigit(c) || oneOf(c, "+-."); });
}

bool machine(std::string_view text) {
  return every(text, 96, [](unsigned char c) { return letterOrDigit(c) || oneOf(c, ".,_-@="); });
}

bool value(std::string_view text) {
  return every(text, 64, [](unsigned char c) { return letterOrDigit(c) || oneOf(c, "._:+-"); });
}

}  // namespace marlowgate::diagnostic_rules
