#pragma once

#include <string>
#include <string_view>

// Texts taken byte by byte: trimming and ASCII case, for the program's own words, keys, ids,
// headers and file kinds. What a person wrote is trimmed and cased by Unicode's rules instead
// (core/Formatting).
namespace base {

// Spaces and tabs: the blanks of a header or of a line of a document.
inline constexpr std::string_view blanks = " \t";
// White space as C has it in the "C" locale: blanks, line ends, form feed and vertical tab.
inline constexpr std::string_view asciiWhiteSpace = " \t\n\r\f\v";

// `text` without any of `characters` at its start, at its end, or at both.
std::string_view trimmedStart(std::string_view text, std::string_view characters);
std::string_view trimmedEnd(std::string_view text, std::string_view characters);
std::string_view trimmed(std::string_view text, std::string_view characters);

// `text` with A-Z as a-z (or a-z as A-Z) and every other byte as it is, whatever the locale.
std::string lowerCased(std::string_view text);
std::string upperCased(std::string_view text);

// Whether every byte of `text` is visible ASCII, "!" to "~": no space, control character or byte
// of another encoding, so that it can stand in a header line, a command or an address as it is.
// An empty text holds none of those; a caller that needs a value asks for one besides.
bool isVisibleASCII(std::string_view text);

// Whether `text` holds an ASCII control character (below a space, or DEL): one could end a
// header's line, a multipart field or a file's name. Bytes above DEL are another encoding's.
bool holdsASCIIControl(std::string_view text);

}  // namespace base
