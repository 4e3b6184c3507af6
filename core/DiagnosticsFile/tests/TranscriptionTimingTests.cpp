/*
 * Checks TranscriptionTiming, which sorts transcribed parts into length classes and reports how
 * fast each class went. The helpers build a result from bare numbers, so a case states just a
 * length, a wait, a state and a part size. The cases go from the quantile arithmetic, through the
 * sorting and the filtering of parts, to the encoded JSON.
 */
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "core/DiagnosticsFile/TranscriptionTiming.hpp"
#include "core/Transcript/TranscriptionResult.hpp"
#include "packages/formats/JSONCoding.hpp"

namespace {

using tallowmere::TranscriptionResult;
using tallowmere::TranscriptionTiming;
using PartState = TranscriptionResult::PartState;

TranscriptionResult::Part timedPart(double length, std::optional<double> wait, PartState state = PartState::done) {
  TranscriptionResult::Part part;
  part.length = marlowgate::Seconds(length);
  part.state = state;
  // No wait leaves waitSeconds unset, which is a different case from a wait of 0; the filtering
  // test uses both.
  if (wait) part.waitSeconds = marlowgate::Seconds(*wait);
  return part;
}

TranscriptionResult resultOf(std::vector<TranscriptionResult::Part> parts, double partSeconds = 1380,
                             tallowmere::TranscriptionEngine engine = tallowmere::TranscriptionEngine::openAI) {
  TranscriptionResult result;
  result.engine = engine;
  TranscriptionResult::Track track;
  track.partSeconds = marlowgate::Seconds(partSeconds);
  track.parts = std::move(parts);
  result.tracks.push_back(std::move(track));
  return result;
}

// The bucket holding the one counted part of a result.
std::string bucketOf(const TranscriptionTiming& timing) {
  // Works for a result with exactly one counted part. If the part was left out, the fallback text
  // shows up in the failed comparison.
  for (const auto& bucket : timing.buckets)
    if (bucket.parts == 1) return bucket.bucket;
  return "<none>";
}

TEST(TranscriptionTiming, QuantilesInterpolateBetweenNeighbours) {
  struct Case {
    std::vector<double> sorted;
    double fraction;
    double value;
  };
  // The position is fraction times (count - 1), with a straight line between neighbours: 0.25 of
  // {1, 2, 3, 4} is position 0.75, so 1.75. An empty list gives 0 and a single value is its own
  // quantile.
  const Case cases[] = {
      {{}, 0.5, 0},           {{7}, 0.25, 7},           {{1, 2, 4}, 0.5, 2},        {{1, 2, 4}, 0.25, 1.5},
      {{1, 2, 4}, 0.75, 3},   {{1, 2, 3, 4}, 0.5, 2.5}, {{1, 2, 3, 4}, 0.25, 1.75}, {{1, 2, 3, 4}, 0.75, 3.25},
      {{1, 2, 3, 4}, 1.0, 4}, {{1, 2, 3, 4}, 0.0, 1},
  };
  for (const auto& c : cases) EXPECT_DOUBLE_EQ(TranscriptionTiming::quantile(c.sorted, c.fraction), c.value);
}

TEST(TranscriptionTiming, PartsGoToTheirLengthClassFullPartsFirst) {
  struct Case {
    double length;
    double partSeconds;
    const char* bucket;
  };
  // Lower bounds belong to the class: 300 and 900 open a new one, 899.999 does not. Reaching the
  // part size wins over length, so 200 of 200 is full; a part size of 0 makes no part full.
  const Case cases[] = {
      {120, 1380, "under_5_min"},  {300, 1380, "5_to_15_min"},   {899.999, 1380, "5_to_15_min"},
      {900, 1380, "15_to_23_min"}, {1379, 1380, "15_to_23_min"}, {1380, 1380, "full_part"},
      {1380, 0, "15_to_23_min"},   {200, 200, "full_part"},
  };
  for (const auto& c : cases)
    EXPECT_EQ(bucketOf(TranscriptionTiming::summarise({resultOf({timedPart(c.length, 10)}, c.partSeconds)})), c.bucket)
        << c.length << " of " << c.partSeconds;
}

TEST(TranscriptionTiming, OnlyFinishedMeasuredPartsOfTheOutsideServiceCount) {
  // Each part fails for one reason: its state, a missing wait, a zero wait or a zero length. The
  // second result is sound but comes from the other engine.
  auto timing = TranscriptionTiming::summarise({
      resultOf({timedPart(120, 40, PartState::pending), timedPart(120, 40, PartState::sent),
                timedPart(120, 40, PartState::skippedSilent), timedPart(120, std::nullopt), timedPart(120, 0),
                timedPart(0, 10)}),
      resultOf({timedPart(120, 40)}, 1380, tallowmere::TranscriptionEngine::onThisComputer),
  });
  EXPECT_EQ(timing.engine, "openai");
  EXPECT_EQ(timing.partsCounted, 0);
  ASSERT_EQ(timing.buckets.size(), 4u);
  for (const auto& bucket : timing.buckets) {
    EXPECT_EQ(bucket.parts, 0) << bucket.bucket;
    EXPECT_FALSE(bucket.medianRate || bucket.spread) << bucket.bucket;
  }
}

TEST(TranscriptionTiming, AFindingNeedsThreePartsAndLeavesItsKeysOutBelowThat) {
  // Speeds 3 and 1 in the short class; 1, 2 and 4 in the full class, given out of order.
  auto timing = TranscriptionTiming::summarise({
      resultOf({timedPart(120, 40), timedPart(60, 60), timedPart(1380, 345)}),
      resultOf({timedPart(1380, 1380), timedPart(1380, 690)}),
  });
  EXPECT_EQ(timing.partsCounted, 5);
  const auto& shortParts = timing.buckets[0];
  EXPECT_EQ(shortParts.parts, 2);
  EXPECT_FALSE(shortParts.medianRate || shortParts.spread);
  const auto& full = timing.buckets[3];
  EXPECT_EQ(full.bucket, "full_part");
  EXPECT_EQ(full.medianRate, 2.0);
  // Speed is length over wait: 1380/345 = 4, 1380/1380 = 1, 1380/690 = 2. The sorted quartiles are
  // 1.5 and 3, hence a spread of 1.5.
  EXPECT_EQ(full.spread, 1.5);

  auto json = marlowgate::encodeJSON(timing, marlowgate::JSONStyle::compact);
  ASSERT_TRUE(json);
  EXPECT_EQ(*json,
            R"({"buckets":[{"bucket":"under_5_min","parts":2},{"bucket":"5_to_15_min","parts":0},)"
            R"({"bucket":"15_to_23_min","parts":0},{"bucket":"full_part","medianRate":2.0,"parts":3,"spread":1.5}],)"
            R"("engine":"openai","partsCounted":5})");
}

}  // namespace
