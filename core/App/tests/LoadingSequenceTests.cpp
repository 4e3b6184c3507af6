#include <gtest/gtest.h>

#include "core/App/LoadingSequence.hpp"

namespace {

using namespace tallowmere;

void expectNear(const GlyphTriangle& actual, const GlyphTriangle& expected) {
  for (std::size_t i = 0; i < actual.size(); ++i) {
    EXPECT_NEAR(actual[i].x, expected[i].x, 1e-9) << "point " << i;
    EXPECT_NEAR(actual[i].y, expected[i].y, 1e-9) << "point " << i;
  }
}

TEST(LoadingSequence, KeyframesAreReachedExactlyAndTheLoopCloses) {
  struct Case {
    const char* name;
    double seconds;
    int keyframe;
  };
  const std::vector<Case> cases{{"start: rest", 0, 0},       {"one loop later: rest", 16, 0},
                                {"first pose", 0.8, 1},      {"back to rest", 1.6, 2},
                                {"last pose", 15.2, 19},     {"a loop before: first pose", -15.2, 1},
                                {"two loops later", 32.8, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto faces = LoadingSequence::faces(c.seconds);
    expectNear(faces.small, LoadingSequence::smallFace(c.keyframe));
    expectNear(faces.large, LoadingSequence::largeFace(c.keyframe));
  }
  expectNear(LoadingSequence::smallFace(20), LoadingSequence::smallFace(0));
}

TEST(LoadingSequence, BetweenKeyframesThePointsFollowTheEasedCurve) {
  // Halfway through the curve is symmetric, so the points lie halfway between the poses.
  auto mid = LoadingSequence::faces(0.4);
  EXPECT_NEAR(LoadingSequence::ease(0.5), 0.5, 1e-6);
  EXPECT_NEAR(mid.small[0].x, (50 + 17) / 2.0, 1e-4);
  EXPECT_NEAR(mid.small[0].y, (11 + 60) / 2.0, 1e-4);
  // Early in a step the slow start keeps the points near the rest pose.
  auto early = LoadingSequence::faces(0.1);
  const double f = LoadingSequence::ease(0.125);
  EXPECT_LT(f, 0.125);
  EXPECT_NEAR(early.large[0].x, 50 + (64 - 50) * f, 1e-9);
  // At 15.9 s the mark is between pose 19 and the closing rest pose.
  auto late = LoadingSequence::faces(15.9);
  EXPECT_GT(late.small[0].y, 11);
  EXPECT_LT(late.small[0].y, 66);
}

}  // namespace
