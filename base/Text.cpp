/*
 * Trims, recases and checks text byte by byte, whatever the locale. Trimming allocates nothing:
 * its results point into the caller's text and last only as long as that does.
 */
#include "base/Text.hpp"

namespace base {

std::string_view trimmedStart(std::string_view text, std::string_view characters) {
  const auto first = text.find_first_not_of(characters);
  // With nothing but trimmed characters there is no first one to keep, and substr would throw on
  // npos.
  return first == std::string_view::npos ? std::string_view{} : text.substr(first);
}

std::string_view trimmedEnd(std::string_view text, std::string_view characters) {
  const auto last = text.find_last_not_of(characters);
  // The index becomes a length: trimming blanks from "ab  " finds last = 1 and keeps 2 characters.
  return last == std::string_view::npos ? std::string_view{} : text.substr(0, last + 1);
}

std::string_view trimmed(std::string_view text, std::string_view characters) {
  return trimmedEnd(trimmedStart(text, characters), characters);
}

std::string lowerCased(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
  return out;
}

bool isVisibleASCII(std::string_view text) {
  for (const char c : text)
    if (c <= ' ' || c > '~') return false;  // a byte above 0x7F reads as a negative char
  return true;
}

bool holdsASCIIControl(std::string_view text) {
  for (const char c : text)
    if ((c >= 0 && c < ' ') || c == 0x7F) return true;  // a byte above 0x7F reads as a negative char
  return false;
}

std::string upperCased(std::string_view text) {
  std::string out(text);
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

}  // namespace base
