/*
 * Checks how the progress estimate for parts in flight moves as uploads, answers and drops are
 * reported. A part earns its first tenth from the upload and the other nine tenths from the time
 * waited after it, times a speed, over the part's audio length. Wall times and attempt numbers are
 * passed in by hand, so the figures are exact and no test sleeps.
 */
#include <gtest/gtest.h>

#include "core/Transcription/Engine/InFlightParts.hpp"

namespace tallowmere {
namespace {

using std::chrono::seconds;

const base::Clock::WallTime start{seconds(1'700'000'000)};
const PartKey mic0{RecordingSource::microphone, 0};
const PartKey sys0{RecordingSource::system, 0};
// Audio seconds worked through per second of waiting, used until an answer has measured a real
// speed.
constexpr double assumed = 2.7;
constexpr double stop = 0.9;

TEST(InFlightParts, TheUploadCountsATenthAndTheWaitNineTenthsAtTheAssumedSpeed) {
  InFlightParts parts;
  parts.start(mic0, 600);
  EXPECT_DOUBLE_EQ(parts.within(assumed, stop, start), 0);
  parts.noteUpload(mic0, 1, 0.5, start);
  EXPECT_DOUBLE_EQ(parts.within(assumed, stop, start), 0.05);
  parts.noteUpload(mic0, 1, 1.0, start);
  // 20 s of waiting cover 54 of the 600 audio seconds, 0.09 of the wait's share, so the figure is
  // 0.181.
  EXPECT_NEAR(parts.within(assumed, stop, start + seconds(20)), 0.1 + 0.9 * (20 * 2.7 / 600), 1e-12);
}

TEST(InFlightParts, APartsFigureNeverGoesDownNorPassesTheStopFraction) {
  InFlightParts parts;
  parts.start(mic0, 600);
  parts.noteUpload(mic0, 1, 1.0, start);
  double reached = parts.within(assumed, stop, start + seconds(20));
  // Worked out afresh, 5 s of waiting would give about 0.12, but the 0.181 already reached is
  // kept.
  EXPECT_DOUBLE_EQ(parts.within(assumed, stop, start + seconds(5)), reached) << "clock set back";
  EXPECT_DOUBLE_EQ(parts.within(assumed, stop, start + seconds(100'000)), stop);
}

TEST(InFlightParts, UploadReportsOfAnEarlierAttemptAreIgnoredAndALaterAttemptStartsOver) {
  InFlightParts parts;
  parts.start(mic0, 600);
  parts.noteUpload(mic0, 1, 0.8, start);
  parts.noteUpload(mic0, 1, 0.4, start);  // out of order within an attempt
  EXPECT_DOUBLE_EQ(parts.within(assumed, stop, start), 0.08);

  InFlightParts again;
  again.start(mic0, 600);
  again.noteUpload(mic0, 2, 0.3, start);
  again.noteUpload(mic0, 1, 1.0, start);  // late report of attempt 1
  // Attempt 2 has sent only 0.3 of its body, so no wait has begun and the 60 s add nothing.
  EXPECT_DOUBLE_EQ(again.within(assumed, stop, start + seconds(60)), 0.03);

  InFlightParts resent;
  resent.start(mic0, 600);
  resent.noteUpload(mic0, 1, 1.0, start);
  resent.noteUpload(mic0, 2, 0.2, start + seconds(30));
  auto ended = resent.answered(mic0, start + seconds(40));
  EXPECT_FALSE(ended.uploadEndedAt) << "the end of attempt 1's upload no longer counts";
  EXPECT_DOUBLE_EQ(ended.waitSeconds, 0);
}

TEST(InFlightParts, AnAnswerMeasuresTheSpeedUsedForThePartsStillInFlight) {
  InFlightParts parts;
  parts.startJob();
  parts.start(mic0, 600);
  parts.start(sys0, 600);
  parts.noteUpload(mic0, 1, 1.0, start);
  parts.noteUpload(sys0, 1, 1.0, start);
  auto ended = parts.answered(mic0, start + seconds(100));  // 6 audio seconds per second
  EXPECT_DOUBLE_EQ(ended.waitSeconds, 100);
  EXPECT_EQ(ended.uploadEndedAt, start);
  EXPECT_EQ(parts.count(), 1u);
  // The speed measured on the microphone's part now drives the system's part: 50 s at 6 give 0.55,
  // where the assumed 2.7 would give about 0.30.
  EXPECT_NEAR(parts.within(assumed, stop, start + seconds(50)), 0.1 + 0.9 * (50 * 6.0 / 600), 1e-12);

  parts.startJob();  // a new job forgets the parts in flight and the speeds measured
  EXPECT_EQ(parts.count(), 0u);
  parts.start(sys0, 600);
  parts.noteUpload(sys0, 1, 1.0, start);
  EXPECT_NEAR(parts.within(assumed, stop, start + seconds(60)), 0.1 + 0.9 * (60 * 2.7 / 600), 1e-12);
}

TEST(InFlightParts, ANegativeWaitIsStoredAsNoneAndMeasuresNoSpeed) {
  InFlightParts parts;
  parts.start(mic0, 600);
  parts.start(sys0, 600);
  parts.noteUpload(mic0, 1, 1.0, start);
  parts.noteUpload(sys0, 1, 1.0, start);
  // The answer is stamped before the upload's end, as after a clock change. The wait becomes 0,
  // and the next check shows that the assumed speed is still in use.
  EXPECT_DOUBLE_EQ(parts.answered(mic0, start - seconds(10)).waitSeconds, 0);
  EXPECT_NEAR(parts.within(assumed, stop, start + seconds(20)), 0.1 + 0.9 * (20 * 2.7 / 600), 1e-12);
}

TEST(InFlightParts, APartDroppedWithoutAnAnswerKeepsItsUploadEndAndMeasuresNothing) {
  InFlightParts parts;
  parts.start(mic0, 600);
  parts.start(sys0, 600);
  parts.noteUpload(mic0, 1, 1.0, start);
  parts.noteUpload(sys0, 1, 1.0, start);
  auto ended = parts.dropped(mic0);
  EXPECT_EQ(ended.uploadEndedAt, start);
  EXPECT_NEAR(parts.within(assumed, stop, start + seconds(20)), 0.1 + 0.9 * (20 * 2.7 / 600), 1e-12);
  EXPECT_FALSE(parts.dropped(mic0).uploadEndedAt) << "a part no longer in flight";
}

}  // namespace
}  // namespace tallowmere
