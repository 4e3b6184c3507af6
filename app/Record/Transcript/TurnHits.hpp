#pragma once

#include <QPointF>
#include <QRectF>
#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <tuple>
#include <utility>
#include <vector>

#include "base/UUID.hpp"
#include "core/TranscriptOutput/DisplayLine.hpp"

namespace tallowmere::app {

// The window's one registry of where transcript rows and speaker labels are, in the window's
// content coordinates (origin top left, y down). The transcript registers the rows it has laid
// out; the window asks it what lies under a click or a right click. Main thread only; the record
// view owns it and hands it to whoever registers or asks.
class TurnHits {
 public:
  struct Row {
    QRectF frame;  // the row's frame, its outer spacing included
    std::function<void()> click;
    std::optional<DisplayLine::Turn> turn;  // none for rows that are not turns (silences)
    base::UUID owner;                       // the row view that registered the entry
  };
  struct MenuTarget {
    std::int64_t index = 0;
    DisplayLine::Turn turn;
    DisplayLine::Segment segment;
  };

  std::map<std::int64_t, Row> rows;
  std::map<std::int64_t, QRectF> labels;
  std::optional<QRectF> pinnedLabelFrame;
  QRectF transcriptFrame;
  double pinnedHeight = 0;
  std::optional<QRectF> fieldFrame;
  std::optional<QRectF> suggestionsFrame;

  // A rectangle holds the points on its minimum edges, not those on its maximum edges; an empty
  // one holds nothing.
  static bool holds(const QRectF& frame, QPointF point);

  // Forgets the row under `index` (and its label) only when `owner` registered it.
  void remove(std::int64_t index, const base::UUID& owner);
  void removeLabel(std::int64_t index) { labels.erase(index); }
  // Rows whose bottom lies more than half a point below `y`, top-most first.
  std::vector<std::pair<std::int64_t, QRectF>> rowsBelow(double y) const;
  // The click action of the row under the point (silences count), none over a label.
  std::function<void()> turn(QPointF point) const;
  std::optional<std::int64_t> turnIndex(QPointF point) const;
  // The line index of the speaker label under the point; the pinned label is asked apart.
  std::optional<std::int64_t> labelAt(QPointF point) const;
  bool onPinnedLabel(QPointF point) const { return pinnedLabelFrame && holds(*pinnedLabelFrame, point); }
  bool isOnEmptyTranscript(QPointF point) const;
  // What a turn menu acts on: the row under the point, its turn and the segment under the point
  // (the turn's first when the point lies beside every segment's words).
  std::optional<MenuTarget> menuTarget(QPointF point) const;
  // The segment of the turn the menu acts on; set by the transcript, which knows where the words
  // of each segment lie. Without it the turn's first segment.
  std::function<std::optional<DisplayLine::Segment>(std::int64_t index, QPointF point)> segmentAt;

 private:
  bool outsideTranscript(QPointF point) const;
  bool onLabel(QPointF point) const;
  const std::pair<const std::int64_t, Row>* rowAt(QPointF point, bool turnsOnly) const;
};

}  // namespace tallowmere::app
