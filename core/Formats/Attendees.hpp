#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace tallowmere {

// The one set of rules by which every part of the program treats the names of people: typed
// or pasted in the meeting window, read from a screenshot, typed while naming a speaker, or the
// person's own name. Texts are UTF-8 (invalid bytes read as U+FFFD). Every rule works on
// user-perceived characters (extended grapheme clusters) and compares them under canonical
// equivalence, so "é" and "e" + U+0301 are the same name. Pure functions, callable from any thread.
namespace Attendees {

// Cuts the text at every whitespace character (a character whose first code point has the
// Unicode White_Space property, such as U+00A0 or U+3000; zero-width characters are not
// whitespace), drops the whitespace and the empty pieces, and joins the rest with single
// spaces. Nothing else changes: case, punctuation and zero-width characters stay.
std::string clean(std::string_view text);

// The comparison key: the cleaned name with the Unicode default lowercase mapping (no locale's
// special rules), in canonical composed form (NFC). Two names belong to the same person exactly
// when their keys are equal.
std::string key(std::string_view name);

// Whether the name's key equals the key of an entry of the list.
bool isDuplicate(std::string_view name, const std::vector<std::string>& among);

// The names in a typed or pasted text: cut at commas and line breaks (a CR LF pair is one
// break), each piece cleaned, empty ones dropped, in the order of the text; not de-duplicated.
std::vector<std::string> parse(std::string_view text);

// The earlier names, then the names of saved voices, whose key or one of whose key's words
// begins with the key of the typed text, whole characters compared; one name per key, the first
// candidate winning, written cleaned; excluded keys skipped; at most `limit` names.
std::vector<std::string> suggestions(std::string_view typed, const std::vector<std::string>& earlier,
                                     const std::vector<std::string>& savedVoices,
                                     const std::vector<std::string>& excluding, int limit);

// The order in which a recording's attendees are listed: fewer marks first, then the names
// compared case-insensitively by the collation of the given locale (accents still count), then
// the stored position. Answers the positions of `names` in list order.
struct ListEntry {
  std::string name;
  std::size_t markCount = 0;
  bool operator==(const ListEntry&) const = default;
};
std::vector<std::size_t> listOrder(const std::vector<ListEntry>& entries, std::string_view locale);

}  // namespace Attendees
}  // namespace tallowmere
