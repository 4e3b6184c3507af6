/*
 * Pins down with worked numbers where the videos lie in their pane, how high the pane may be, what
 * a movie shows around its start, and what moving the divider does. The geometry functions take
 * plain values, and a divider move answers with a Change holding the new share of the column,
 * whether to record it and whether to hide the pane. Heights travel as shares of the column, hence
 * expectations such as 110.0 / 600. Of the divider's moves, a drag carries its starting height
 * from one call to the next.
 */
#include <gtest/gtest.h>

#include <vector>

#include "core/Playback/VideoPaneDivider.hpp"
#include "core/Playback/VideoPaneGeometry.hpp"
#include "core/Playback/tests/PlaybackProbes.hpp"

namespace tallowmere {
namespace {

namespace G = VideoPaneGeometry;

// The screen takes its own shape at the pane's full height, 100 * 1920 / 1080 = 177.8, and the
// camera gets what is left beside it.
TEST(VideoPaneTiles, TwoVideosStandSideBySideWhileTheCameraHasRoomElseItLiesOverTheScreen) {
  const G::Size fullHD{1920, 1080};
  const auto wide = G::tiles({600, 100}, fullHD, G::Size{1280, 720});
  ASSERT_TRUE(wide.screen && wide.camera);
  EXPECT_NEAR(wide.screen->width, 177.8, 0.05);
  EXPECT_EQ(wide.screen->height, 100);
  EXPECT_FALSE(wide.smallCamera);
  // Room left 410.2: the camera is as wide as its own shape allows at the pane's height.
  EXPECT_NEAR(wide.camera->width, 177.8, 0.05);
  EXPECT_NEAR(wide.camera->height, 100, 0.05);
  EXPECT_NEAR(wide.camera->x - (wide.screen->x + wide.screen->width), G::gap, 1e-9);

  // A 4:3 camera in a narrow room is as high as its width over its own shape, not 9/16 of it.
  const auto squarer = G::tiles({600, 200}, fullHD, G::Size{640, 480});
  ASSERT_TRUE(squarer.camera && !squarer.smallCamera);
  EXPECT_NEAR(squarer.camera->height, squarer.camera->width * 3 / 4, 1e-9);

  // Here the screen at full height would leave barely 100 for the camera, so the screen gets the
  // whole pane and the camera becomes an inset of 128 by 72, 8 in from the right and bottom edges.
  const auto narrow = G::tiles({280, 100}, fullHD, G::Size{1280, 720});
  EXPECT_TRUE(narrow.smallCamera);
  EXPECT_EQ(narrow.screen, (G::Rect{0, 0, 280, 100}));
  EXPECT_EQ(narrow.camera, (G::Rect{280 - 128 - 8, 100 - 72 - 8, 128, 72}));
}

TEST(VideoPaneTiles, OneVideoFillsThePaneAndAnUnknownSizeCountsAsSixteenByTen) {
  EXPECT_EQ(G::tiles({300, 100}, std::nullopt, G::Size{640, 480}).camera, (G::Rect{0, 0, 300, 100}));
  EXPECT_EQ(G::tiles({300, 100}, std::nullopt, G::Size{640, 480}).screen, std::nullopt);
  EXPECT_EQ(G::tiles({300, 100}, G::Size{0, 1080}, std::nullopt).screen, (G::Rect{0, 0, 300, 100}));
  // A zero on either side makes the shape unknown, which also avoids a division by zero.
  EXPECT_EQ(G::aspect(0, 1080), 1.6);
  EXPECT_EQ(G::aspect(1920, 0), 1.6);
}

TEST(VideoPaneHeight, TheStoredShareIsHeldBetweenTheMinimumAndWhatTheWordsLeave) {
  // Column 900, heading 80, player 60: the words keep 240 and 8 more, so at most 512.
  EXPECT_EQ(G::maximumHeight(900, 80, 60), 512);
  // With no stored share the height is 170. Otherwise share times column is held to the limits:
  // 0.9 * 900 = 810 comes down to 512, and 0.01 * 900 = 9 goes up to 110.
  EXPECT_EQ(G::height(std::nullopt, 900, 80, 60), 170);
  EXPECT_EQ(G::height(0.5, 900, 80, 60), 450);
  EXPECT_EQ(G::height(0.9, 900, 80, 60), 512);
  EXPECT_EQ(G::height(0.01, 900, 80, 60), 110);
  // In a column of 300 the maximum falls below the minimum, and the minimum wins.
  EXPECT_EQ(G::height(0.5, 300, 80, 60), 110);
}

TEST(VideoPaneFollowing, APausedMovieIsParkedOnItsStartAndThenItsFirstPicture) {
  // Playhead 1 lies before the movie's start at 4, so the movie waits at 4, or at 4.2 once its
  // first picture is known. While playing it keeps to 4, and a playhead past both, such as 9, is
  // followed as it is.
  EXPECT_EQ(G::followed(1, 4, false, std::nullopt), 4);
  EXPECT_EQ(G::followed(1, 4, false, 4.2), 4.2);
  EXPECT_EQ(G::followed(1, 4, true, 4.2), 4);
  EXPECT_EQ(G::followed(1, std::nullopt, true, 4.2), 1);
  EXPECT_EQ(G::followed(9, 4, false, 4.2), 9);
}

TEST(VideoPaneFollowing, TheStartMarkRoundsUpToAWholeSecond) {
  EXPECT_EQ(G::stillClock(4.2), "0:05");
  // 3725.5 rounds up to 3726 s, which is 1 h, 2 min and 6 s.
  EXPECT_EQ(G::stillClock(3725.5), "1:02:06");
  EXPECT_EQ(G::stillClock(60), "1:00");
}

TEST(VideoPaneFollowing, TheFirstPictureLiesOverTheMovieUntilThePlayheadReachesItAndAPictureWasShown) {
  struct Case {
    const char* name;
    std::optional<double> first;
    bool showsImage;
    double shown;
    bool marked;
    G::Still still;
  };
  // The two flags expected last are the picture and the mark, in that order. The mark needs a
  // playhead before the first picture, while the picture stays until the playhead has arrived and
  // the movie shows an image.
  const std::vector<Case> cases{
      {"before the first picture: picture and mark", 4.2, false, 0, true, {true, true}},
      {"before it, a movie picture already shown", 4.2, true, 0, true, {true, true}},
      {"at it: no mark, the picture until the movie shows one", 4.2, false, 4.2, true, {true, false}},
      {"past it with a picture shown: the movie itself", 4.2, true, 6, true, {false, false}},
      {"a small tile never marks", 4.2, false, 0, false, {true, false}},
      {"no first picture known", std::nullopt, false, 0, true, {false, false}},
  };
  for (const auto& c : cases) EXPECT_EQ(G::still(c.first, c.showsImage, c.shown, c.marked), c.still) << c.name;
}

using Change = VideoPaneDivider::Change;

TEST(VideoPaneDividerMoves, DragsAreHeldBetweenTheMinimumAndTheMaximum) {
  // A column of 600, a pane 170 high, at most 300, that may be hidden.
  const VideoPaneDivider::Place place{600, 170, 300, true};
  VideoPaneDivider divider;
  // 170 + 200 = 370 is held to 300, half the column. Steps during a drag are not recorded; the end
  // of the drag is.
  EXPECT_EQ(divider.dragged(place, 200), (Change{0.5, false, false}));
  // Later steps measure from where the drag began, whatever height the pane has by now.
  EXPECT_EQ(divider.dragged({600, 300, 300, true}, -100), (Change{110.0 / 600, false, false}));
  EXPECT_EQ(divider.dragEnded({600, 110, 300, true}, 500), (Change{0.5, true, false}));
  EXPECT_FALSE(probeOf(divider).dragging());
}

TEST(VideoPaneDividerMoves, ADragEndingUnderTheMinimumHidesThePaneOnlyWhenItMay) {
  VideoPaneDivider divider;
  // With no drag begun, the place's own height counts: 170 - 100 = 70 is under the minimum of 110.
  // A pane that may not hide takes the minimum instead and records it.
  EXPECT_EQ(divider.dragEnded({600, 170, 300, true}, -100), (Change{std::nullopt, false, true}));
  EXPECT_EQ(divider.dragEnded({600, 170, 300, false}, -100), (Change{110.0 / 600, true, false}));
  // Without a column only the hiding is left.
  EXPECT_EQ(divider.dragEnded({0, 170, 300, true}, -100), (Change{std::nullopt, false, true}));
  EXPECT_EQ(divider.dragEnded({0, 170, 300, true}, 10), std::nullopt);
}

TEST(VideoPaneDividerMoves, DoubleClicksAndKeysSetRecordedHeights) {
  const VideoPaneDivider divider;
  // A double click returns to the default height: 170 / 850 = 0.2.
  EXPECT_EQ(divider.doubleClicked({850, 300, 500, true}), (Change{0.2, true, false}));
  // The last argument picks the fine step of 1 instead of 8. From 115 a coarse step down would
  // give 107, which is held to 110.
  EXPECT_EQ(divider.stepped({600, 200, 300, true}, +1, true), (Change{201.0 / 600, true, false}));
  EXPECT_EQ(divider.stepped({600, 200, 300, true}, +1, false), (Change{208.0 / 600, true, false}));
  EXPECT_EQ(divider.stepped({600, 115, 300, true}, -1, false), (Change{110.0 / 600, true, false}));
  // A column too short for the minimum: every height becomes the minimum.
  EXPECT_EQ(divider.stepped({600, 115, 90, true}, +1, false), (Change{110.0 / 600, true, false}));
  EXPECT_EQ(divider.doubleClicked({0, 300, 500, true}), std::nullopt);
}

TEST(VideoPaneDividerMoves, TheSliderReadsPercentOfTheColumn) {
  // Without a column there is nothing to divide by, so the slider gets an empty value on a range
  // from 0 to 1.
  EXPECT_EQ(VideoPaneDivider::slider({0, 170, 300, true}), (VideoPaneDivider::Slider{0, 0, 1, 0}));
  const auto slider = VideoPaneDivider::slider({1000, 200, 500, true});
  EXPECT_DOUBLE_EQ(slider.value, 20);
  EXPECT_DOUBLE_EQ(slider.minimum, 11);
  EXPECT_DOUBLE_EQ(slider.maximum, 50);
  // The fraction is the height's share of the column, 200 / 1000, and not the place between
  // minimum and maximum.
  EXPECT_DOUBLE_EQ(slider.fraction, 0.2);
}

}  // namespace
}  // namespace tallowmere
