#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/Shell/PanelFollower.hpp"
#include "app/Shell/tests/QtApplication.hpp"
#include "app/Shell/tests/ShellParts.hpp"

namespace {

using tallowmere::app::PanelFollower;
using namespace tallowmere::app::testing;

std::vector<QRect> follow(const std::vector<QRect>& places, int closedAfter = -1) {
  qtApplication();
  std::size_t next = 0;
  std::vector<QRect> placed;
  PanelFollower follower({.itemGeometry = [&] { return places[std::min(next++, places.size() - 1)]; },
                          .panelIsShown = [&] { return closedAfter < 0 || int(next) < closedAfter; },
                          .place = [&](QRect item) { placed.push_back(item); }});
  follower.start();
  while (follower.sample()) {
  }
  EXPECT_FALSE(partsOf(follower).isFollowing());
  return placed;
}

const QRect left(100, 0, 24, 24), right(140, 0, 24, 24), nowhere;

TEST(PanelFollower, ThePanelFollowsAPlaceOnlyOnceItHeldStillForThreeSamples) {
  struct Case {
    const char* what;
    std::vector<QRect> places;
    std::vector<QRect> placed;
  };
  const std::vector<Case> cases{
      {"a still item: placed once", {left}, {left}},
      {"moving, then still", {left, right, left, right, right, right}, {right}},
      {"two still places in turn", {left, left, left, right, right, right}, {left, right}},
      {"never still for three samples", {left, right, left, right, left, right, left}, {}},
      {"a tray that tells no place", {nowhere}, {}},
      {"a place at the origin", {QRect(0, 0, 24, 24)}, {}},
  };
  for (const auto& c : cases) {
    auto places = c.places;
    // Holds the last place for the rest of the samples, except for the restless case.
    if (std::string(c.what) == "never still for three samples")
      for (int i = 0; i < PanelFollower::samples; ++i) places.push_back(i % 2 ? left : right);
    EXPECT_EQ(follow(places), c.placed) << c.what;
  }
}

TEST(PanelFollower, AClosedPanelEndsTheFollowAndAFreshStartForgetsThePlacedPlace) {
  EXPECT_TRUE(follow({left}, 2).empty()) << "closed before the place held still";

  qtApplication();
  int samples = 0;
  std::vector<QRect> placed;
  PanelFollower follower({.itemGeometry = [&] { return ++samples, left; },
                          .panelIsShown = [] { return true; },
                          .place = [&](QRect item) { placed.push_back(item); }});
  follower.start();
  while (follower.sample()) {
  }
  EXPECT_EQ(samples, PanelFollower::samples);
  follower.start();
  while (follower.sample()) {
  }
  EXPECT_EQ(placed, (std::vector<QRect>{left, left})) << "each follow places its still place once";
}

}  // namespace
