#include "app/Record/Transcript/PinnedRun.hpp"

#include "app/Record/Transcript/TurnHits.hpp"
#include "core/Library/LibraryLines.hpp"

namespace tallowmere::app {

namespace {

bool opensRun(const DisplayLine& line) { return line.turn() && line.turn()->opensRun; }

}  // namespace

std::optional<LibraryLines::PinnedRun> pinnedRun(const TurnHits& hits, const std::vector<DisplayLine>& lines) {
  const double top = hits.transcriptFrame.top();
  if (!(hits.transcriptFrame.height() > 0)) return std::nullopt;
  const auto below = hits.rowsBelow(top);
  if (below.empty()) return std::nullopt;
  const auto& [firstIndex, firstFrame] = below.front();
  // A line's index is its place in the list.
  if (firstIndex < 0 || firstIndex >= static_cast<std::int64_t>(lines.size()) ||
      lines[static_cast<std::size_t>(firstIndex)].index != firstIndex)
    return std::nullopt;
  std::optional<std::size_t> head;
  for (auto at = static_cast<std::size_t>(firstIndex) + 1; at-- > 0;)
    if (opensRun(lines[at])) {
      head = at;
      break;
    }
  if (!head) return std::nullopt;
  if (*head == static_cast<std::size_t>(firstIndex) && firstFrame.top() >= top - 0.5) return std::nullopt;
  double push = 0;
  for (auto at = static_cast<std::size_t>(firstIndex) + 1; at < lines.size(); ++at) {
    if (!opensRun(lines[at])) continue;
    if (auto next = hits.rows.find(lines[at].index); next != hits.rows.end())
      push = std::min(0.0, next->second.frame.top() - top - hits.pinnedHeight);
    break;
  }
  const DisplayLine& run = lines[*head];
  return LibraryLines::PinnedRun{run.index, *run.turn(), push};
}

}  // namespace tallowmere::app
