#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/Library/ImageGrid.hpp"

// The images tab's grid: placed images first, then those added later, two to a row, and where
// the arrow keys go as the grid is shown (not as the record stores them).
namespace tallowmere {
namespace {

base::UUID gridImageID(const std::string& name) { return base::UUID::nameBased(base::UUID{}, "grid " + name); }

RecordingDetails::Image gridImage(const std::string& name, std::optional<double> time) {
  RecordingDetails::Image image;
  image.id = gridImageID(name);
  image.fileName = name + ".png";
  if (time) image.time = Seconds(*time);
  return image;
}

// Stored with the later ones in between: shown as rows [p0 p1] [p2] then [l0 l1].
ImageGrid mixedGrid() {
  return ImageGrid::of({gridImage("p0", 30), gridImage("l0", std::nullopt), gridImage("p1", 60), gridImage("p2", 90),
                        gridImage("l1", std::nullopt)});
}

TEST(ImageGrid, ShowsThePlacedImagesThenTheLaterOnesEachInTheStoredOrder) {
  const ImageGrid grid = mixedGrid();
  const std::vector<base::UUID> shown = {gridImageID("p0"), gridImageID("p1"), gridImageID("p2"), gridImageID("l0"),
                                         gridImageID("l1")};
  EXPECT_EQ(grid.shown(), shown);
  EXPECT_EQ(grid.placed.size(), 3u);
  EXPECT_EQ(grid.later.size(), 2u);
}

TEST(ImageGrid, ArrowsMoveThroughTheGridAsItIsShown) {
  using S = ImageGrid::Step;
  struct Case {
    const char* what;
    std::optional<std::string> from;
    S step;
    std::optional<std::string> to;  // none: the move would leave the grid
  };
  const std::vector<Case> cases = {
      {"nothing focused: the first image shown", std::nullopt, S::down, "p0"},
      {"an image no longer here: the first image shown", "gone", S::left, "p0"},
      {"right: the next in the order shown", "p0", S::right, "p1"},
      {"right from the end of a row goes on to the next row", "p1", S::right, "p2"},
      {"right from the last placed image goes into the later group", "p2", S::right, "l0"},
      {"right follows the grid, not the stored order", "l0", S::right, "l1"},
      {"left from the first: nowhere", "p0", S::left, std::nullopt},
      {"right from the last: nowhere", "l1", S::right, std::nullopt},
      {"down: the same column of the row below", "p0", S::down, "p2"},
      {"down into a shorter row: its last cell", "p1", S::down, "p2"},
      {"down from the last placed row crosses into the later group", "p2", S::down, "l0"},
      {"up from the later group into a shorter row: its last cell", "l1", S::up, "p2"},
      {"up from the top row: nowhere", "p1", S::up, std::nullopt},
      {"down from the bottom row: nowhere", "l0", S::down, std::nullopt},
  };
  const ImageGrid grid = mixedGrid();
  for (const Case& c : cases) {
    const auto from = c.from ? std::optional(gridImageID(*c.from)) : std::nullopt;
    const auto to = c.to ? std::optional(gridImageID(*c.to)) : std::nullopt;
    EXPECT_EQ(grid.step(from, c.step), to) << c.what;
  }
  EXPECT_EQ(ImageGrid{}.step(std::nullopt, S::right), std::nullopt) << "no images: nowhere";
}

}  // namespace
}  // namespace tallowmere
