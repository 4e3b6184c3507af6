// The texts of a transcript copy: Markdown of chosen turns, and the plain form of any Markdown
// the program writes.
#include "core/Export/TranscriptCopy.hpp"

#include <algorithm>
#include <vector>

#include "core/TranscriptOutput/MarkdownEscapes.hpp"
#include "core/TranscriptOutput/TranscriptRenderer.hpp"

namespace tallowmere::TranscriptCopyText {

namespace {

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }
bool endsWith(std::string_view text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool holdsAny(const DisplayLine::Turn& turn, const std::set<std::int64_t>& turns) {
  return std::any_of(turn.segments.begin(), turn.segments.end(),
                     [&](const DisplayLine::Segment& segment) { return turns.contains(segment.index); });
}

// The document escapes outside text with backslashes so that it never reads as markup; plain text
// shows the characters themselves.
using markdown::unescaped;

// Which shape of the program's Markdown a line has decides how it loses its markup; the first
// shape that fits wins, and a line of no known shape stays as it is.
std::string plainLine(std::string_view line) {
  static constexpr std::string_view label = ":** ";
  if (startsWith(line, "# ")) return std::string(line.substr(2));
  if (startsWith(line, "- **")) {
    // A header entry: "- **Attendees:** Ada, Bob".
    if (auto colon = line.find(label); colon != std::string_view::npos)
      return std::string(line.substr(4, colon - 4)) + ": " + std::string(line.substr(colon + label.size()));
  }
  if (startsWith(line, "**[")) {
    // A timed line: "**[00:01:05] Ada:** words".
    auto colon = line.find(label);
    auto stamp = line.find("] ", 3);
    if (colon != std::string_view::npos && stamp != std::string_view::npos && stamp < colon)
      return std::string(line.substr(3, stamp - 3)) + " " + std::string(line.substr(stamp + 2, colon - stamp - 2)) +
             ": " + std::string(line.substr(colon + label.size()));
  }
  if (startsWith(line, "*[") && endsWith(line, "*") && line.size() >= 4) {
    // A pause, silence or gap: "*[00:10:00] — recording paused for 2 min*".
    if (auto stamp = line.find("] ", 2); stamp != std::string_view::npos)
      return std::string(line.substr(2, stamp - 2)) + " " +
             std::string(line.substr(stamp + 2, line.size() - stamp - 3));
  }
  if (startsWith(line, "*") && endsWith(line, "*") && line.size() >= 3)
    return std::string(line.substr(1, line.size() - 2));
  return std::string(line);
}

}  // namespace

std::string markdown(const std::set<std::int64_t>& turns, const TranscriptInput& input) {
  std::vector<std::string> taken;
  for (const DisplayLine& line : TranscriptRenderer::lines(input, false, {}))
    if (const auto* turn = line.turn(); turn && holdsAny(*turn, turns))
      taken.push_back(TranscriptRenderer::markdownLine(line));
  if (taken.empty()) return "";
  std::string out;
  for (const std::string& line : taken) out += (out.empty() ? "" : "\n\n") + line;
  return out + "\n";
}

std::string plain(std::string_view markdown) {
  std::string out;
  std::size_t from = 0;
  while (true) {
    const auto end = markdown.find('\n', from);
    out += unescaped(plainLine(markdown.substr(from, end == std::string_view::npos ? end : end - from)));
    if (end == std::string_view::npos) break;
    out += '\n';
    from = end + 1;
  }
  return out;
}

}  // namespace tallowmere::TranscriptCopyText
