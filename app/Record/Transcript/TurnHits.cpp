/*
 * Answers what lies under a point by testing it against the registered frames, walking the maps
 * from the lowest index up. Click and turn lookups first refuse points outside the transcript or
 * over a label; the menu lookup skips the label test. While the transcript's frame is empty no
 * point is refused as outside, yet none counts as empty transcript either.
 */
#include "app/Record/Transcript/TurnHits.hpp"

#include <algorithm>

namespace tallowmere::app {

bool TurnHits::holds(const QRectF& frame, QPointF point) {
  if (frame.width() <= 0 || frame.height() <= 0) return false;
  // With rows at 0 to 40 and 40 to 80, y = 40 belongs to the second only, so neighbours sharing an
  // edge never both answer.
  return point.x() >= frame.left() && point.x() < frame.left() + frame.width() && point.y() >= frame.top() &&
         point.y() < frame.top() + frame.height();
}

void TurnHits::remove(std::int64_t index, const base::UUID& owner) {
  auto found = rows.find(index);
  // A newer row registered under the same index keeps its entry.
  if (found == rows.end() || found->second.owner != owner) return;
  rows.erase(found);
  labels.erase(index);
}

std::vector<std::pair<std::int64_t, QRectF>> TurnHits::rowsBelow(double y) const {
  std::vector<std::pair<std::int64_t, QRectF>> below;
  // For y = 100 a bottom at 100.5 is left out and one at 101 is kept.
  for (const auto& [index, row] : rows)
    if (row.frame.bottom() > y + 0.5) below.emplace_back(index, row.frame);
  std::stable_sort(below.begin(), below.end(),
                   [](const auto& a, const auto& b) { return a.second.top() < b.second.top(); });
  return below;
}

bool TurnHits::outsideTranscript(QPointF point) const {
  return !transcriptFrame.isEmpty() && !holds(transcriptFrame, point);
}

bool TurnHits::onLabel(QPointF point) const {
  for (const auto& [index, frame] : labels)
    if (holds(frame, point)) return true;
  return pinnedLabelFrame && holds(*pinnedLabelFrame, point);
}

// The pointer leads into `rows` and is good only until that entry is erased. Where frames overlap,
// the lowest index wins.
const std::pair<const std::int64_t, TurnHits::Row>* TurnHits::rowAt(QPointF point, bool turnsOnly) const {
  for (const auto& entry : rows)
    if ((!turnsOnly || entry.second.turn) && holds(entry.second.frame, point)) return &entry;
  return nullptr;
}

std::function<void()> TurnHits::turn(QPointF point) const {
  if (outsideTranscript(point) || onLabel(point)) return {};
  const auto* row = rowAt(point, false);
  // The action is returned as a copy, empty when no row matches, so test it before calling.
  return row ? row->second.click : std::function<void()>{};
}

std::optional<std::int64_t> TurnHits::turnIndex(QPointF point) const {
  if (outsideTranscript(point) || onLabel(point)) return std::nullopt;
  const auto* row = rowAt(point, true);
  return row ? std::optional(row->first) : std::nullopt;
}

std::optional<std::int64_t> TurnHits::labelAt(QPointF point) const {
  if (outsideTranscript(point) || onPinnedLabel(point)) return std::nullopt;
  for (const auto& [index, frame] : labels)
    if (holds(frame, point)) return index;
  return std::nullopt;
}

bool TurnHits::isOnEmptyTranscript(QPointF point) const {
  if (transcriptFrame.isEmpty() || !holds(transcriptFrame, point)) return false;
  for (const auto& frame : {fieldFrame, suggestionsFrame, pinnedLabelFrame})
    if (frame && holds(*frame, point)) return false;
  if (rowAt(point, false)) return false;
  for (const auto& [index, frame] : labels)
    if (holds(frame, point)) return false;
  return true;
}

std::optional<TurnHits::MenuTarget> TurnHits::menuTarget(QPointF point) const {
  if (outsideTranscript(point)) return std::nullopt;
  // Labels are not consulted: a right click on a label over a row acts on that row.
  const auto* row = rowAt(point, false);
  // The segments must be known to be non-empty here, because `value_or` below evaluates `front()`
  // even when `segmentAt` found a segment.
  if (!row || !row->second.turn || row->second.turn->segments.empty()) return std::nullopt;
  const DisplayLine::Turn& turn = *row->second.turn;
  std::optional<DisplayLine::Segment> segment = segmentAt ? segmentAt(row->first, point) : std::nullopt;
  return MenuTarget{row->first, turn, segment.value_or(turn.segments.front())};
}

}  // namespace tallowmere::app
