/*
 * Splits a record's images into two groups by whether they carry a time, and works out which image
 * an arrow key reaches. Left and right walk the flat list from `shown`, while up and down walk
 * rows built in the same order, so an index means the same image in both. Changing the order of
 * the groups in one place alone would move the focus to the wrong image.
 */
#include "core/Library/ImageGrid.hpp"

#include <algorithm>

namespace tallowmere {

namespace {

// A cell's place in the grid as shown: its row counted over both groups, and its column.
struct ImageGridPlace {
  std::size_t row = 0;
  std::size_t column = 0;
};

}  // namespace

ImageGrid ImageGrid::of(const std::vector<RecordingDetails::Image>& images) {
  ImageGrid grid;
  for (const auto& image : images) (image.time ? grid.placed : grid.later).push_back(image);
  return grid;
}

std::vector<base::UUID> ImageGrid::shown() const {
  std::vector<base::UUID> ids;
  for (const auto* group : {&placed, &later})
    for (const auto& image : *group) ids.push_back(image.id);
  return ids;
}

std::optional<base::UUID> ImageGrid::step(const std::optional<base::UUID>& focused, Step step) const {
  const std::vector<base::UUID> ids = shown();
  if (ids.empty()) return std::nullopt;
  const auto at = focused ? std::find(ids.begin(), ids.end(), *focused) : ids.end();
  if (at == ids.end()) return ids.front();
  const std::size_t index = std::size_t(at - ids.begin());
  if (step == Step::left) return index == 0 ? std::nullopt : std::optional(ids[index - 1]);
  if (step == Step::right) return index + 1 >= ids.size() ? std::nullopt : std::optional(ids[index + 1]);

  // Rows over both groups: each group starts a new row.
  std::vector<std::vector<std::size_t>> rows;
  std::size_t next = 0;
  for (const auto* group : {&placed, &later})
    for (std::size_t i = 0; i < group->size(); ++i, ++next) {
      // Three placed and two later images give the rows {0, 1}, {2}, {3, 4}: down from 1 lands on
      // 2, and down from 2 on 3.
      if (i % columns == 0) rows.emplace_back();
      rows.back().push_back(next);
    }
  ImageGridPlace place;
  for (std::size_t r = 0; r < rows.size(); ++r)
    for (std::size_t c = 0; c < rows[r].size(); ++c)
      if (rows[r][c] == index) place = {r, c};
  if (step == Step::up && place.row == 0) return std::nullopt;
  if (step == Step::down && place.row + 1 >= rows.size()) return std::nullopt;
  // A row is only made when an index goes into it, so `row.size() - 1` cannot wrap.
  const auto& row = rows[step == Step::up ? place.row - 1 : place.row + 1];
  return ids[row[std::min(place.column, row.size() - 1)]];
}

}  // namespace tallowmere
