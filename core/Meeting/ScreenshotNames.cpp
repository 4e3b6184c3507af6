/*
 * Turns raw screen lines into a list of people: a line is cleaned, split into its text outside
 * brackets and the remarks inside them, and then passed through a row of filters. Remarks are read
 * first, so a line that marks the user ends there and its name is not kept. What survives is
 * compared with the names already gathered, which makes line order matter: the first spelling of a
 * name wins. Nothing is kept between calls except the fixed word list.
 */
#include "core/Meeting/ScreenshotNames.hpp"

#include <unicode/locid.h>
#include <unicode/uchar.h>

#include "core/Formats/Attendees.hpp"
#include "core/Formatting/Graphemes.hpp"
#include "core/Formatting/UnicodeText.hpp"

namespace tallowmere::ScreenshotNames {
namespace {

// The root locale keeps the result the same on every machine; under a Turkish locale "INVITE"
// would get a dotless i and miss its known word.
std::string lowered(std::string_view text) { return utf8(unicode(text).toLower(icu::Locale::getRoot())); }

// Whitespace-separated words joined by single spaces, lower-cased.
std::string remark(const icu::UnicodeString& piece) { return lowered(Attendees::clean(utf8(piece))); }

// Cuts at commas and drops empty pieces. "Host, me" gives "host" and "me"; the last piece ends at
// the text's length, and start then passes the length, which ends the loop.
void addRemarks(const icu::UnicodeString& inner, std::vector<std::string>& bracketed) {
  int32_t start = 0;
  while (start <= inner.length()) {
    int32_t comma = inner.indexOf(u',', start);
    if (comma < 0) comma = inner.length();
    std::string piece = remark(inner.tempSubStringBetween(start, comma));
    if (!piece.empty()) bracketed.push_back(std::move(piece));
    start = comma + 1;
  }
}

int characterCount(const std::string& text) { return static_cast<int>(graphemesOf(unicode(text)).size()); }

// Steps by code point, so a letter outside the basic plane is tested whole and not as two
// surrogates.
bool hasLetter(const std::string& text) {
  const icu::UnicodeString wide = unicode(text);
  for (int32_t i = 0; i < wide.length(); i = wide.moveIndex32(i, 1))
    if (u_isalpha(wide.char32At(i))) return true;
  return false;
}

}  // namespace

// Entries must be lower-case, since they are compared with a lowered stem. The whole stem has to
// match: "Host" is dropped, "Host Ann" stays.
const std::set<std::string>& knownWords() {
  static const std::set<std::string> words = {"participants",
                                              "participant",
                                              "invite",
                                              "mute all",
                                              "unmute all",
                                              "more",
                                              "ask to unmute",
                                              "ask all to unmute",
                                              "search",
                                              "find a participant",
                                              "waiting room",
                                              "in the meeting",
                                              "host",
                                              "co-host",
                                              "cohost",
                                              "guest",
                                              "me",
                                              "attendees",
                                              "panelists",
                                              "panelist",
                                              "raise hand",
                                              "lower hand",
                                              "unmute",
                                              "mute",
                                              "chat",
                                              "share screen",
                                              "record",
                                              "reactions",
                                              "apps",
                                              "leave",
                                              "end"};
  return words;
}

// Nested brackets count as one group: "Ann (host (me))" gives the single remark "host me", which
// does not mark the user. A closing bracket without an opening one stays in the stem.
Split split(std::string_view line) {
  const icu::UnicodeString text = unicode(line);
  icu::UnicodeString stem;
  icu::UnicodeString inner;
  Split result;
  int depth = 0;
  for (int32_t i = 0; i < text.length(); i = text.moveIndex32(i, 1)) {
    const UChar32 c = text.char32At(i);
    if (c == u'(') {
      ++depth;
    } else if (c == u')' && depth == 0) {
      stem.append(c);
    } else if (c == u')' && depth == 1) {
      addRemarks(inner, result.bracketed);
      inner.remove();
      depth = 0;
    } else if (c == u')') {
      --depth;
    } else if (depth > 0) {
      inner.append(c);
    } else {
      stem.append(c);
    }
  }
  // The text of a group that is never closed belongs nowhere.
  result.stem = Attendees::clean(utf8(stem));
  return result;
}

Reading names(const std::vector<std::string>& lines) {
  Reading reading;
  for (const std::string& line : lines) {
    const std::string cleaned = Attendees::clean(line);
    if (cleaned.empty()) continue;
    Split parts = split(cleaned);
    bool isUser = false;
    // A remark must be exactly "me", so "(Host, me)" marks the user. A bare line "me" does not; it
    // falls to the known words below.
    for (const std::string& part : parts.bracketed) isUser = isUser || part == "me";
    if (isUser) {
      reading.sawUser = true;
      continue;
    }
    if (parts.stem.empty() || characterCount(parts.stem) > longestName) continue;
    // Brackets are already gone here, so "Participants (12)" is recognised by its stem.
    if (knownWords().contains(lowered(parts.stem))) continue;
    // Drops counters and times such as "12:30".
    if (!hasLetter(parts.stem)) continue;
    if (Attendees::isDuplicate(parts.stem, reading.names)) continue;
    reading.names.push_back(std::move(parts.stem));
  }
  return reading;
}

}  // namespace tallowmere::ScreenshotNames
