#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <optional>
#include <vector>

#include "platform/Capture/StreamClock.hpp"

namespace tallowmere::platform {
namespace {

// A record stream of 20 ms fragments at 1000 Hz, as a reader sees it. Fragment k is recorded at
// its true time; it is read as soon as it is complete, a few milliseconds late (the measurement
// is late by as much), except while the reader stands still: then the server keeps up to
// `kept` seconds for it and drops what comes after, and the reader takes the backlog in a burst,
// one fragment every 0.2 ms, mostly with more waiting behind it.
struct Scenario {
  const char* what;
  double seconds = 60;
  double ppm = 0;  // how much slower the device's clock runs than host time (negative: faster)
  double stallAt = 0;
  double stall = 0;  // how long the reader stood still
  double kept = 21;
  // How far from the truth a fragment may be timed: a device's drift while the reader stood
  // still shows only once it has caught up.
  double tolerance = 0.002;
  // A busy machine: from `busyAt` for `busyFor` seconds every read comes this much late.
  double busyAt = 0, busyFor = 0, busyBy = 0;
};

TEST(StreamClockTest, TimesEveryFragmentWhereItWasRecorded) {
  const std::vector<Scenario> scenarios = {
      {"a steady stream read with wobble", 60},
      {"a device clock 300 ppm slow", 120, 300},
      {"a device clock 300 ppm fast", 120, -300},
      {"a reader stopped for 3 s", 30, 0, 5, 3},
      {"a busy machine reading 80 ms late for a second", 30, 0, 0, 0, 21, 0.002, 5, 1, 0.08},
      {"a busy machine reading 80 ms late for a second after a stall", 40, 0, 5, 20, 21, 0.002, 26, 1, 0.08},
      {"a reader stopped for 20 s, the server keeping it all", 60, 0, 5, 20},
      {"a reader stopped for 20 s on a device 300 ppm slow", 60, 300, 5, 20, 21, 0.0075},
      {"a reader stopped for 8 s, less than half of what the server keeps", 30, 0, 5, 8},
      {"a reader stopped for 8 s while reading 4 ms late", 30, 0, 5, 8, 21, 0.005, 2, 20, 0.004},
  };
  constexpr double rate = 1000, fragment = 0.02;
  for (const auto& s : scenarios) {
    SCOPED_TRACE(s.what);
    StreamClock clock(rate, s.kept);
    double cursor = s.stallAt + s.stall;  // where the burst after the stall has got to
    int burst = 0;
    std::int64_t lost = 0;
    double worst = 0;
    // The track follows a fragment's time sample for sample while it moves by less than its drift
    // tolerance from one fragment to the next; a jump makes it stretch or shrink audio to catch up.
    double steepest = 0;
    std::optional<double> lastOrigin;
    for (int k = 0;; ++k) {
      const double truth = 10 + k * fragment * (1 + s.ppm * 1e-6);
      if (truth - 10 > s.seconds) break;
      const double wobble = double((k * 7) % 5) * 0.004;
      const double complete = truth - 10 + fragment + wobble;
      double measured = truth + wobble;
      if (truth - 10 >= s.busyAt && truth - 10 < s.busyAt + s.busyFor) measured += s.busyBy;
      bool caughtUp = true;
      if (s.stall > 0 && complete >= s.stallAt && complete < cursor) {
        measured = 10 + cursor - fragment;
        cursor += 0.0002;
        caughtUp = ++burst % 10 == 0;
      }
      const auto timed = clock.next(measured, caughtUp);
      lost += timed.lostFrames;
      const double origin = timed.at - double(clock.position()) / rate;
      clock.advance(std::int64_t(fragment * rate));
      worst = std::max(worst, std::abs(timed.at - truth));
      if (lastOrigin && clock.settled()) steepest = std::max(steepest, std::abs(origin - *lastOrigin));
      lastOrigin = origin;
    }
    EXPECT_LE(worst, s.tolerance);
    EXPECT_LE(steepest, 0.001) << "the time of the stream's frames jumped";
    EXPECT_EQ(lost, 0);
  }
}

// The server dropped what came after the `kept` seconds it held: the position skips those frames
// once the reader has caught up, and says how many, so that the track pads them; from then on
// every fragment is where it was recorded again. Until then (half a second to a second after the
// burst) the audio that followed the loss is timed early by the loss, and the clock says where the
// loss lies so that a reader holding that audio can put it in its place. A busy machine whose reads
// come late now and then by more than a stretch's measurements agree still has its loss found,
// as soon.
TEST(StreamClockTest, FramesTheServerDroppedAreSkippedOnceTheReaderCaughtUp) {
  struct Case {
    const char* what;
    int lateEvery = 0;  // after the stall, every this many reads comes late
    double lateBy = 0;
    // How late, after the server took audio in again, the reader tells it went on.
    double wentOnLateBy = 0.02 / 3;
    // Where the server says the audio it kept ends, against where it does (seconds).
    std::optional<double> serverSaysOffBy;
  };
  const std::vector<Case> cases = {
      {"reads on time after the stall", 0, 0, 0.02 / 3, std::nullopt},
      {"every seventh read 100 ms late after the stall", 7, 0.1, 0.02 / 3, std::nullopt},
      {"every third read 150 ms late after the stall", 3, 0.15, 0.02 / 3, std::nullopt},
      {"the reader goes on a fragment late, the server says where the loss lies", 0, 0, 0.02 + 0.02 / 3, 0},
      {"the server's account far from the reader's time is not taken", 0, 0, 0.02 / 3, 0.3},
      {"nor one before the stall", 0, 0, 0.02 / 3, -13},
  };
  constexpr double rate = 1000, fragment = 0.02, tolerance = 0.002;
  const double stallAt = 5, stall = 20, kept = 12, seconds = 40;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    StreamClock clock(rate, kept);
    double cursor = stallAt + stall;
    int burst = 0;
    std::int64_t lost = 0;
    std::optional<std::int64_t> lostAt;
    std::optional<double> decidedAt;  // the true time of the fragment whose read found the loss
    for (int k = 0;; ++k) {
      const double truth = 10 + k * fragment;
      if (truth - 10 > seconds) break;
      const double wobble = double((k * 7) % 5) * 0.004;
      const double complete = truth - 10 + fragment + wobble;
      // Dropped by the server, which takes audio in again with the fragment that begins when the
      // reader goes on.
      if (truth - 10 >= stallAt + kept && truth - 10 < stallAt + stall - 1e-9) continue;
      double measured = truth + wobble;
      if (c.lateEvery > 0 && complete >= stallAt + stall && k % c.lateEvery == 0) measured += c.lateBy;
      bool caughtUp = true;
      if (complete >= stallAt && complete < cursor) {
        measured = 10 + cursor - fragment;
        cursor += 0.0002;
        caughtUp = ++burst % 10 == 0;
      }
      // The reader tells when that fragment began only to within half a fragment (by default a
      // third off).
      const bool stalledBefore = clock.mayHaveLost();
      const auto timed = clock.next(measured, caughtUp, 10 + stallAt + stall + c.wentOnLateBy);
      if (!stalledBefore && clock.mayHaveLost() && c.serverSaysOffBy)
        clock.serverKeptUntil(std::llround((stallAt + kept + *c.serverSaysOffBy) * rate));
      lost += timed.lostFrames;
      if (timed.lostFrames > 0) {
        lostAt = timed.lostAt;
        decidedAt = truth - 10;
      }
      clock.advance(std::int64_t(fragment * rate));
      if (!decidedAt && truth - 10 >= stallAt + kept) {
        EXPECT_GE(timed.at, truth - (stall - kept) - tolerance) << truth;
        EXPECT_LE(timed.at, truth + tolerance) << truth;
      } else {
        EXPECT_NEAR(timed.at, truth, tolerance + (c.lateEvery > 0 ? 0.001 : 0)) << truth;
      }
    }
    // The loss lies at the end of what the server kept, where a fragment read begins: the reader
    // can place the audio it held since the stall on either side of it.
    ASSERT_TRUE(lostAt.has_value());
    EXPECT_EQ(*lostAt, std::int64_t((stallAt + kept) * rate));
    EXPECT_NEAR(double(lost) / rate, stall - kept, 0.03);
    // Found within one and a half seconds of the reader going on, so what it holds meanwhile stays small.
    EXPECT_LE(*decidedAt, stallAt + stall + 1.5);
  }
}

// The reader stood still before its first read: the first reads take a backlog in a burst, each
// finding the audio later than it was recorded. The tie holds off until the reads have gone on for
// a while in time, not only in audio, and then times the backlog where it was recorded.
TEST(StreamClockTest, ATieMadeOnABacklogSettlesOnlyOnceTheReadsCaughtUp) {
  constexpr double rate = 1000, fragment = 0.02, backlog = 2;
  StreamClock clock(rate, 21);
  double cursor = backlog;
  std::optional<double> settledAt;
  for (int k = 0; k * fragment < 10; ++k) {
    const double truth = 10 + k * fragment;
    double measured = truth + double((k * 7) % 5) * 0.004;
    const bool inBurst = truth - 10 + fragment < cursor;
    if (inBurst) {
      measured = 10 + cursor - fragment;
      cursor += 0.0002;
    }
    const auto timed = clock.next(measured, true);
    clock.advance(std::int64_t(fragment * rate));
    if (inBurst) {
      EXPECT_FALSE(clock.settled()) << "settled on the backlog at " << truth;
    }
    if (!settledAt && clock.settled()) {
      settledAt = truth;
      EXPECT_NEAR(clock.timeOf(0), 10, 0.002) << "the backlog is timed where it was recorded";
    }
    if (settledAt) {
      EXPECT_NEAR(timed.at, truth, 0.002) << truth;
    }
  }
  ASSERT_TRUE(settledAt.has_value());
  EXPECT_LE(*settledAt, 10 + backlog + 1);
}

TEST(StreamClockTest, AHoleMovesThePositionOnAndAMovedStreamIsTiedAfresh) {
  StreamClock clock(1000, 20);
  EXPECT_DOUBLE_EQ(clock.next(10.0, true).at, 10.0);
  clock.advance(20);
  clock.skip(30);  // the server reported 30 frames it does not have
  EXPECT_DOUBLE_EQ(clock.next(10.06, true).at, 10.05);
  clock.advance(20);
  clock.restart();  // another device: its own latency, its own clock
  EXPECT_DOUBLE_EQ(clock.next(12.5, true).at, 12.5);
  clock.advance(20);
  EXPECT_DOUBLE_EQ(clock.next(12.53, true).at, 12.52);
}

}  // namespace
}  // namespace tallowmere::platform
