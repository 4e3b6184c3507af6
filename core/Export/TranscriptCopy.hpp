#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

#include "core/TranscriptOutput/TranscriptInput.hpp"

namespace tallowmere {

// A transcript, or some of its turns, as it goes to the clipboard: Markdown for programs that take
// it, and the same words as plain text.
struct TranscriptCopy {
  std::string markdown;
  std::string plain;
  bool operator==(const TranscriptCopy&) const = default;
};

// The texts of a copy. Pure functions; any thread.
namespace TranscriptCopyText {

// The turn lines of the Markdown layout (turns not joined) that hold a turn at one of `turns`
// (positions in `input.turns`), each as the document writes it, one empty line between them and
// a newline at the end. No title and no header. "" when no line holds such a turn.
std::string markdown(const std::set<std::int64_t>& turns, const TranscriptInput& input);

// The plain form of Markdown made by this program: headings, list marks, stars and the
// backslashes before escaped characters go; time stamps lose their brackets. Line for line.
std::string plain(std::string_view markdown);

}  // namespace TranscriptCopyText
}  // namespace tallowmere
