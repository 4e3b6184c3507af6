#pragma once

#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace tallowmere {

// Picks the names of people out of the text lines of a screenshot of a call's participant list:
// drops the list's own words, the bracketed remarks after a name (host, guest), the person's own
// entry, and repeats. Pure; any thread.
namespace ScreenshotNames {

inline constexpr int longestName = 60;  // in user-perceived characters

struct Reading {
  std::vector<std::string> names;  // cleaned, top to bottom, one per comparison key
  bool sawUser = false;            // a line marked "(me)" was seen
  bool operator==(const Reading&) const = default;
};

struct Split {
  std::string stem;                    // the line without its bracketed groups, cleaned
  std::vector<std::string> bracketed;  // the comma-separated remarks in brackets, lower-cased
  bool operator==(const Split&) const = default;
};

// The lower-case phrases a participant list shows besides names.
const std::set<std::string>& knownWords();

Split split(std::string_view line);
Reading names(const std::vector<std::string>& lines);

}  // namespace ScreenshotNames
}  // namespace tallowmere
