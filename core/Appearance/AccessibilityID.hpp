#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tallowmere::AccessibilityID {

// The token that names a speaker mark's colour for assistive technology and automation: "dim"
// for a dimmed mark, "unnamed" for a speaker without a place, else "speaker1" to "speaker6" for
// the colour at place mod 6 (the same numbering as Palette::librarySpeakers).
inline std::string colourToken(std::optional<std::int64_t> place, bool dimmed) {
  if (dimmed) return "dim";
  if (!place || *place < 0) return "unnamed";
  return "speaker" + std::to_string(*place % 6 + 1);
}

}  // namespace tallowmere::AccessibilityID
