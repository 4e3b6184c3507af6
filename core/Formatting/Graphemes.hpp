#pragma once

// The characters a person sees (grapheme clusters) in ICU's UTF-16 texts; included by .cpp files
// only, since it brings in ICU.
#include <unicode/unistr.h>

#include <cstdint>
#include <vector>

namespace tallowmere {

// One character as [start, limit) offsets into the text's UTF-16 form.
struct Grapheme {
  std::int32_t start;
  std::int32_t limit;
  bool operator==(const Grapheme&) const = default;
};

// Every character of `text`, in order; none for an empty text.
std::vector<Grapheme> graphemesOf(const icu::UnicodeString& text);

// Whether a character of `text` begins at `offset`; the start and the end of the text are boundaries.
bool isGraphemeBoundary(const icu::UnicodeString& text, std::int32_t offset);

}  // namespace tallowmere
