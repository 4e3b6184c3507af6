#include "app/Record/Transcript/MarkedWords.hpp"

#include <QString>
#include <algorithm>
#include <vector>

#include "core/Playback/WordSweep.hpp"

namespace tallowmere::app::MarkedWords {

int split(const DisplayLine::Turn& turn, double position) {
  const auto words = WordSweep::wordRanges(turn.text);
  if (words.empty()) return 0;
  std::vector<WordSweep::Part> parts;
  parts.reserve(turn.segments.size());
  for (const auto& segment : turn.segments)
    parts.push_back({segment.start, segment.end, WordSweep::count(segment.text)});
  const auto index =
      std::clamp<std::int64_t>(WordSweep::index(position, parts), 0, static_cast<std::int64_t>(words.size()) - 1);
  const std::size_t byte = words[static_cast<std::size_t>(index)].start;
  return static_cast<int>(QString::fromUtf8(turn.text.data(), static_cast<qsizetype>(byte)).size());
}

}  // namespace tallowmere::app::MarkedWords
