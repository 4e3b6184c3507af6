#pragma once

#include <cstdint>
#include <optional>
#include <set>
#include <string>

namespace tallowmere::app {

// What the rows draw beside their lines, read from the model and the player on every change:
// the turn at the playhead, whether it plays, the selection, the row under the pointer and the
// library's search, whose words are marked in the lines.
struct TranscriptRowState {
  enum class Mark { none, playing, paused };

  std::optional<std::int64_t> current;
  bool playing = false;
  bool hasPlayed = false;  // the record was played since the player loaded it
  double position = 0;
  std::set<std::int64_t> selected;
  std::optional<std::int64_t> hovered;
  std::optional<std::int64_t> hoveredLabel;  // the turn whose speaker label is under the pointer
  std::string search;                        // the text typed in the library's search field

  // The playing turn is marked while it plays; paused, only once the record was played.
  Mark mark(std::int64_t index) const {
    if (current != index) return Mark::none;
    if (playing) return Mark::playing;
    return hasPlayed ? Mark::paused : Mark::none;
  }
  // While the record plays every other turn is dimmed.
  bool dimmed(std::int64_t index) const { return playing && current != index; }
  bool operator==(const TranscriptRowState&) const = default;
};

}  // namespace tallowmere::app
