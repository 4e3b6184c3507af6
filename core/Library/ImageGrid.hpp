#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "base/UUID.hpp"
#include "core/Formats/RecordingDetails.hpp"

namespace tallowmere {

// The images of a record as the images tab lays them out: those placed at a moment of the
// recording first, then those added later, each group in the record's stored order, two cells to
// a row. The arrow keys move through that grid as it is shown.
struct ImageGrid {
  static constexpr std::size_t columns = 2;
  enum class Step { left, right, up, down };

  std::vector<RecordingDetails::Image> placed;
  std::vector<RecordingDetails::Image> later;

  static ImageGrid of(const std::vector<RecordingDetails::Image>& images);

  // Every image in the order shown, placed first.
  std::vector<base::UUID> shown() const;
  // Where an arrow key goes from `focused`: the first image shown when none (or one no longer
  // here) is focused; none when the move would leave the grid (the key is taken all the same);
  // left and right go to the cell before and after; up and down to the row above or below, in
  // the same column, into the other group too, or to the last cell of a shorter row.
  std::optional<base::UUID> step(const std::optional<base::UUID>& focused, Step step) const;
};

}  // namespace tallowmere
