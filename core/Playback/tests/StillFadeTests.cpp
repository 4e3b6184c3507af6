/*
 * Checks how StillFade moves between 1, the still shown whole, and 0, the still gone, as the
 * playhead crosses the time of the movie's first picture. follow() is told that time, the position
 * and the clock; at(), moving() and look() then answer for a given clock time. No real clock is
 * involved, so the tests choose the times themselves. The order of follow() calls matters, since a
 * fade starts only from a side that an earlier call has settled.
 */
#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Playback/StillFade.hpp"

namespace tallowmere {
namespace {

// The first picture at 4.2 s; the playhead crosses it at the clock's 10 s.
constexpr double stillFadeFirst = 4.2;
constexpr double stillFadeCrossing = 10.0;

std::function<bool()> stillFadeMotion(bool reduced) {
  return [reduced] { return reduced; };
}

// The curve has covered 0.378 of its way after 0.05 s and 0.685 after 0.1 s. Fading out shows what
// is left, 0.622 and 0.315; fading in shows the covered part itself.
TEST(StillFade, CrossingTheFirstPictureEasesOutOverAFifthOfASecond) {
  struct Case {
    std::string what;
    double from, to;  // the position shown before and after the crossing
    double after;     // seconds of the clock since the crossing
    bool reduceMotion;
    double shows;
  };
  // The ease-out is past half its way at half its time (0.685 of it, the curve's value at 0.5).
  for (const auto& c : std::vector<Case>{{"played past: at the crossing it is whole", 0, 5, 0, false, 1},
                                         {"played past: a quarter through", 0, 5, 0.05, false, 1 - 0.378},
                                         {"played past: half way through", 0, 5, 0.1, false, 1 - 0.685},
                                         {"played past: gone at 0.2 s", 0, 5, 0.2, false, 0},
                                         {"played past: and after", 0, 5, 3, false, 0},
                                         {"sought back before it: half way in", 5, 0, 0.1, false, 0.685},
                                         {"sought back before it: whole at 0.2 s", 5, 0, 0.2, false, 1},
                                         {"reduced motion: gone at once", 0, 5, 0, true, 0},
                                         {"reduced motion: back at once", 5, 0, 0, true, 1},
                                         {"at the picture's own time it is past", 0, stillFadeFirst, 0.2, false, 0}}) {
    StillFade fade;
    // The first call only settles which side the playhead is on. The second, at 10 s on the clock,
    // is the crossing that starts the fade.
    fade.follow(stillFadeFirst, c.from, 0, stillFadeMotion(false));
    fade.follow(stillFadeFirst, c.to, stillFadeCrossing, stillFadeMotion(c.reduceMotion));
    EXPECT_NEAR(fade.at(stillFadeCrossing + c.after), c.shows, 0.001) << c.what;
    // With motion allowed, the fade moves from the crossing itself until just before 0.2 s; at 0.2
    // s it has ended.
    EXPECT_EQ(fade.moving(stillFadeCrossing + c.after), c.after < StillFade::seconds && !c.reduceMotion) << c.what;
  }
}

TEST(StillFade, AFirstLookAPictureFoundAndStepsOnOneSideMoveNothing) {
  StillFade fade;
  fade.follow(stillFadeFirst, 0, 0, stillFadeMotion(false));
  EXPECT_EQ(fade.at(0), 1) << "a still already before the picture when first shown is whole at once";
  // 0 and 2 both lie before 4.2, so no crossing takes place.
  fade.follow(stillFadeFirst, 2, 0.05, stillFadeMotion(false));
  EXPECT_FALSE(fade.moving(0.05));
  EXPECT_EQ(fade.at(0.05), 1);

  // Found while the movie opens, or another movie's: whole at once, as the layer appears with it.
  StillFade found;
  found.follow(std::nullopt, 0, 0, stillFadeMotion(false));
  found.follow(stillFadeFirst, 0, 1, stillFadeMotion(false));
  EXPECT_EQ(found.at(1), 1);
  found.follow(stillFadeFirst, 5, 2, stillFadeMotion(false));
  // The fade begun at 2 s is halfway when the picture goes away. The next picture, found at the
  // same instant with the playhead before it, must not inherit that fade.
  found.follow(std::nullopt, 5, 2.1, stillFadeMotion(false));
  found.follow(stillFadeFirst, 0, 2.1, stillFadeMotion(false));
  EXPECT_EQ(found.at(2.1), 1) << "a fade under way ends with its movie";
  EXPECT_FALSE(found.moving(2.1));
}

TEST(StillFade, ACrossingBackMidwayFadesFromWhereTheFadeStands) {
  StillFade fade;
  fade.follow(stillFadeFirst, 0, 0, stillFadeMotion(false));
  fade.follow(stillFadeFirst, 5, stillFadeCrossing, stillFadeMotion(false));
  const double midway = fade.at(stillFadeCrossing + 0.1);
  fade.follow(stillFadeFirst, 1, stillFadeCrossing + 0.1, stillFadeMotion(false));
  EXPECT_NEAR(fade.at(stillFadeCrossing + 0.1), midway, 1e-9) << "no jump";
  EXPECT_NEAR(fade.at(stillFadeCrossing + 0.2), midway + (1 - midway) * 0.685, 0.001);
  EXPECT_EQ(fade.at(stillFadeCrossing + 0.3), 1);
}

TEST(StillFade, TheLayersFollowTheFadeOnceTheMovieShowedAPicture) {
  struct Case {
    std::string what;
    std::optional<double> first;
    bool showsImage, marked;
    double fade;  // where the fade stands: 1 before the picture, 0 past it
    StillLook look;
  };
  // The picture and the mark part ways when the movie has shown no image yet: the picture then
  // stays at 1 so that the pane is not left empty, while the mark still follows the fade.
  for (const auto& c : std::vector<Case>{
           {"no first picture: nothing", std::nullopt, false, true, 1, {0, 0}},
           {"before it: picture and mark", stillFadeFirst, true, true, 1, {1, 1}},
           {"before it, a thumbnail: no mark", stillFadeFirst, true, false, 1, {1, 0}},
           {"fading: both as far", stillFadeFirst, true, true, 0.4, {0.4, 0.4}},
           {"past it: the movie shows", stillFadeFirst, true, true, 0, {0, 0}},
           {"past it, no picture shown yet: the still stays", stillFadeFirst, false, true, 0, {1, 0}},
           {"fading, no picture shown yet: only the mark fades", stillFadeFirst, false, true, 0.4, {1, 0.4}}}) {
    // A fade standing where the case says: settled on a side, or part way along a crossing.
    StillFade fade;
    const double start = c.fade == 0 ? 5 : 0;
    fade.follow(stillFadeFirst, start, 0, stillFadeMotion(false));
    double now = 0;
    // For a value such as 0.4 the crossing starts at clock 0, and the clock is stepped until the
    // fade has come down to it. The steps are small enough for the overshoot to stay within the
    // tolerance of 0.001.
    if (c.fade != 0 && c.fade != 1) {
      fade.follow(stillFadeFirst, 5, 0, stillFadeMotion(false));
      while (fade.at(now) > c.fade) now += 1e-5;
    }
    const auto look = fade.look(c.first, c.showsImage, c.marked, now);
    EXPECT_NEAR(look.image, c.look.image, 0.001) << c.what;
    EXPECT_NEAR(look.mark, c.look.mark, 0.001) << c.what;
  }
}

}  // namespace
}  // namespace tallowmere
