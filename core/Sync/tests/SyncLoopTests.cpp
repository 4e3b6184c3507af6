/*
 * Steps a sync loop through simulated time and checks when its passes run. The loop sleeps through
 * a SteppedSleeper, so time moves when the test advances it. Passes run outside the test's thread,
 * hence the waits with eventually and settlesAt before anything is read. A scripted pass answers
 * either nothing, after which the loop waits for the poll, or the seconds to wait before a retry.
 * The usual order is start, wait until one timer is pending, advance or nudge, then count passes;
 * advancing before a timer is registered would not shorten it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "core/Sync/SyncLoop.hpp"
#include "core/Sync/tests/SteppedSleeper.hpp"
#include "testsupport/Eventually.hpp"

namespace tallowmere {
namespace {

using synctest::SteppedSleeper;
using testsupport::eventually;

// Passes that count themselves, answer from a script, and can be held open by the test.
class LoopPasses {
 public:
  // Entry i is what pass i returns, counted from zero. Passes beyond the list answer nothing,
  // which sends the loop into its ordinary poll wait.
  explicit LoopPasses(std::vector<std::optional<double>> answers = {}) : answers_(std::move(answers)) {}

  SyncLoop::Pass pass() {
    // The closure keeps a bare pointer to this object, which must therefore outlive the loop. The
    // tests declare the passes before the loop, so the loop is destroyed first.
    return [this](std::stop_token stop) -> std::optional<double> {
      std::unique_lock lock(mutex_);
      // Counted before the wait, so started() already shows a pass that is still held open.
      const std::size_t index = started_++;
      changed_.notify_all();
      // Returns when the hold is released or when a stop is requested, and in both cases the pass
      // goes on to count itself as ended. The stop test relies on this.
      changed_.wait(lock, stop, [&] { return !holding_; });
      ++ended_;
      return index < answers_.size() ? answers_[index] : std::nullopt;
    };
  }
  void hold() {
    std::lock_guard guard(mutex_);
    holding_ = true;
  }
  void release() {
    std::lock_guard guard(mutex_);
    holding_ = false;
    changed_.notify_all();
  }
  std::size_t started() const {
    std::lock_guard guard(mutex_);
    return started_;
  }
  std::size_t ended() const {
    std::lock_guard guard(mutex_);
    return ended_;
  }

 private:
  mutable std::mutex mutex_;
  // The _any variant is needed for the wait that takes a stop token.
  std::condition_variable_any changed_;
  std::vector<std::optional<double>> answers_;
  std::size_t started_ = 0;
  std::size_t ended_ = 0;
  bool holding_ = false;
};

class SyncLoopTest : public ::testing::Test {
 protected:
  // A draw of 0 leaves the poll at exactly 300 s, so the tests can compare with round numbers. The
  // 2 is the debounce of a nudge, in seconds.
  std::unique_ptr<SyncLoop> makeLoop(double draw = 0) {
    return std::make_unique<SyncLoop>(SyncLoop::Pacing{300, 2, [draw] { return draw; }, sleeper_, nullptr});
  }
  // The loop has ended its pass and waits on the poll timer alone.
  void expectWaitingOnPoll(double seconds) {
    // One pending timer means that no debounce runs beside the poll or retry wait. The list is
    // read only after that has settled, as it may be empty before.
    ASSERT_TRUE(sleeper_->settlesAt(1));
    EXPECT_DOUBLE_EQ(sleeper_->pendingSeconds().front(), seconds);
  }

  std::shared_ptr<SteppedSleeper> sleeper_ = std::make_shared<SteppedSleeper>();
};

TEST_F(SyncLoopTest, RunsTheFirstPassAtOnceThenOneEachPollAndIgnoresASecondStart) {
  LoopPasses passes, other;
  auto loop = makeLoop();
  loop->start(passes.pass());
  loop->start(other.pass());
  ASSERT_TRUE(eventually([&] { return passes.ended() == 1; }));
  expectWaitingOnPoll(300);
  // At 299.9 s the wait has 0.1 s left and no second pass may have begun.
  sleeper_->advanceSeconds(299.9);
  expectWaitingOnPoll(0.1);
  EXPECT_EQ(passes.started(), 1u);
  sleeper_->advanceSeconds(0.1);
  ASSERT_TRUE(eventually([&] { return passes.ended() == 2; }));
  expectWaitingOnPoll(300);
  EXPECT_EQ(other.started(), 0u);
  EXPECT_TRUE(loop->isRunning());
}

TEST_F(SyncLoopTest, StretchesThePollByUpToATenthOfTheDraw) {
  struct Case {
    double draw;
    double wait;
  };
  // The draw is held to 0..1, and a tenth of it is added to the wait: 300 * (1 + 0.1 * 0.5) = 315,
  // while 7 counts as 1 and -0.5 as 0.
  for (auto [draw, wait] :
       {Case{0, 300}, Case{0.5, 315}, Case{0.999, 329.97}, Case{1, 330}, Case{7, 330}, Case{-0.5, 300}}) {
    EXPECT_NEAR(SyncLoop::pollWait(300, draw), wait, 1e-9) << draw;
  }
  LoopPasses passes;
  auto loop = makeLoop(0.5);
  loop->start(passes.pass());
  expectWaitingOnPoll(315);
}

TEST_F(SyncLoopTest, ManyNudgesWhileWaitingGiveOnePassTwoSecondsAfterTheFirst) {
  LoopPasses passes;
  auto loop = makeLoop();
  loop->start(passes.pass());
  expectWaitingOnPoll(300);
  sleeper_->advanceSeconds(100);
  loop->nudge();
  ASSERT_TRUE(sleeper_->settlesAt(2));  // the poll and one debounce
  // These nudges fall at 100.3, 100.6, 100.9 and 101.2 s. The debounce began at 100 and is not
  // restarted by them, so it ends at 102.
  for (int i = 0; i < 4; ++i) {
    sleeper_->advanceSeconds(0.3);
    loop->nudge();
  }
  sleeper_->advanceSeconds(0.7);  // 0.1 s short of the debounce
  EXPECT_EQ(sleeper_->pending().size(), 2u);
  EXPECT_EQ(passes.started(), 1u);
  sleeper_->advanceSeconds(0.1);
  ASSERT_TRUE(eventually([&] { return passes.ended() == 2; }));
  // The old poll timer is gone; the next poll counts from the end of this pass.
  expectWaitingOnPoll(300);
  sleeper_->advanceSeconds(300);
  ASSERT_TRUE(eventually([&] { return passes.ended() == 3; }));
  EXPECT_EQ(passes.started(), 3u);
}

TEST_F(SyncLoopTest, NudgesDuringAPassGiveOneFurtherPassRightAfterIt) {
  LoopPasses passes;
  passes.hold();
  auto loop = makeLoop();
  loop->start(passes.pass());
  ASSERT_TRUE(eventually([&] { return passes.started() == 1; }));
  // Each debounce has run out before the next nudge, so three separate wakes arrive during the
  // pass; they merge into one.
  for (int i = 0; i < 3; ++i) {
    loop->nudge();
    ASSERT_TRUE(sleeper_->settlesAt(1));
    sleeper_->advanceSeconds(2);  // each debounce ends while the pass still runs
    ASSERT_TRUE(sleeper_->settlesAt(0));
  }
  passes.release();
  ASSERT_TRUE(eventually([&] { return passes.ended() == 2; }));
  expectWaitingOnPoll(300);
  EXPECT_EQ(passes.started(), 2u);
}

TEST_F(SyncLoopTest, ARetryWaitIsSleptInFullAndAWakeDuringItCutsTheNextPollShort) {
  LoopPasses passes({10.0});
  auto loop = makeLoop();
  loop->start(passes.pass());
  expectWaitingOnPoll(10);
  loop->nudge();
  ASSERT_TRUE(sleeper_->settlesAt(2));
  sleeper_->advanceSeconds(2);  // the debounce ends: its wake stays pending
  ASSERT_TRUE(sleeper_->settlesAt(1));
  EXPECT_EQ(passes.started(), 1u);
  // 2 + 8 = 10 s: the retry wait ends when it was due, not sooner because of the wake.
  sleeper_->advanceSeconds(8);
  // The second pass answers nothing; the pending wake brings a third at once.
  ASSERT_TRUE(eventually([&] { return passes.ended() == 3; }));
  expectWaitingOnPoll(300);
  EXPECT_EQ(passes.started(), 3u);
}

TEST_F(SyncLoopTest, ALookAskedForNowEndsAPollWaitOrARetryWaitAtOnce) {
  // The sleeper is never advanced here, so the second and third pass can come only from lookNow,
  // without a debounce. The script puts the loop in a poll wait after the first pass and in a
  // retry wait after the second.
  LoopPasses passes({std::nullopt, 600.0});
  auto loop = makeLoop();
  loop->start(passes.pass());
  expectWaitingOnPoll(300);
  loop->lookNow();
  ASSERT_TRUE(eventually([&] { return passes.ended() == 2; }));
  expectWaitingOnPoll(600);  // the second pass failed
  loop->lookNow();
  ASSERT_TRUE(eventually([&] { return passes.ended() == 3; }));
  expectWaitingOnPoll(300);
  EXPECT_EQ(passes.started(), 3u);
}

TEST_F(SyncLoopTest, TheNetworkBackEndsARetryWaitButLeavesAPollWaitAndARunningPassAlone) {
  LoopPasses passes({600.0});
  passes.hold();
  auto loop = makeLoop();
  loop->start(passes.pass());
  ASSERT_TRUE(eventually([&] { return passes.started() == 1; }));
  // networkBack answers whether it ended a retry wait, so it is false during a pass and, further
  // down, during a poll wait.
  EXPECT_FALSE(loop->networkBack());
  passes.release();
  expectWaitingOnPoll(600);
  // 500 of the 600 s are still to go when the network comes back.
  sleeper_->advanceSeconds(100);
  EXPECT_TRUE(loop->networkBack());
  ASSERT_TRUE(eventually([&] { return passes.ended() == 2; }));
  expectWaitingOnPoll(300);
  EXPECT_FALSE(loop->networkBack());
  EXPECT_EQ(passes.started(), 2u);
}

TEST_F(SyncLoopTest, AnOrdinaryNudgeDuringARetryWaitStillWaitsForTheRetry) {
  LoopPasses passes({30.0});
  auto loop = makeLoop();
  loop->start(passes.pass());
  expectWaitingOnPoll(30);
  loop->nudge();
  ASSERT_TRUE(sleeper_->settlesAt(2));
  sleeper_->advanceSeconds(2);
  ASSERT_TRUE(sleeper_->settlesAt(1));
  // 30 - 2 = 28: the timer still pending is the retry's, and its end has not moved.
  EXPECT_DOUBLE_EQ(sleeper_->pendingSeconds().front(), 28);
  EXPECT_EQ(passes.started(), 1u);
}

TEST_F(SyncLoopTest, EachWaitIsToldItsSecondsAsItBegins) {
  std::mutex mutex;
  std::vector<double> told;
  LoopPasses passes({12.0});
  SyncLoop loop(SyncLoop::Pacing{300, 2, [] { return 0.5; }, sleeper_,
                                 [&](double seconds) {
                                   // The loop may call this from another thread than the one that
                                   // reads the list, so both sides take the mutex.
                                   std::lock_guard guard(mutex);
                                   told.push_back(seconds);
                                 }});
  loop.start(passes.pass());
  expectWaitingOnPoll(12);
  sleeper_->advanceSeconds(12);
  ASSERT_TRUE(eventually([&] { return passes.ended() == 2; }));
  expectWaitingOnPoll(315);
  std::lock_guard guard(mutex);
  // A retry wait is told as the pass gave it, 12, even with a draw of 0.5; the poll is stretched
  // to 315.
  EXPECT_EQ(told, (std::vector<double>{12, 315}));
}

TEST_F(SyncLoopTest, NudgesOfALoopThatDoesNotRunStartNothing) {
  LoopPasses passes;
  auto loop = makeLoop();
  // Before start there is no loop to wake, so not even a debounce timer is made.
  loop->nudge();
  EXPECT_TRUE(sleeper_->pending().empty());
  loop->start(passes.pass());
  expectWaitingOnPoll(300);
  loop->stop();
  ASSERT_TRUE(sleeper_->settlesAt(0));
  loop->nudge();
  EXPECT_TRUE(sleeper_->pending().empty());
  EXPECT_FALSE(loop->isRunning());
}

TEST_F(SyncLoopTest, StopEndsAWaitAndAPassAndLeavesNoFurtherPass) {
  LoopPasses passes;
  auto loop = makeLoop();
  loop->start(passes.pass());
  expectWaitingOnPoll(300);
  loop->stop();
  // Stopping twice is allowed; the second call finds nothing left to end.
  loop->stop();
  ASSERT_TRUE(sleeper_->settlesAt(0));  // the poll timer is cancelled
  sleeper_->advanceSeconds(1000);
  EXPECT_EQ(passes.started(), 1u);

  // A pass that is running is cut short through its stop token.
  LoopPasses held;
  // Held and never released, so that only the stop can end this pass.
  held.hold();
  auto second = makeLoop();
  second->start(held.pass());
  ASSERT_TRUE(eventually([&] { return held.started() == 1; }));
  second->stop();
  ASSERT_TRUE(eventually([&] { return held.ended() == 1; }));
  // Both loops sleep on the same sleeper, so this covers the timers of each.
  EXPECT_TRUE(sleeper_->pending().empty());
}

TEST_F(SyncLoopTest, StopThenStartLeavesExactlyOneLoopRunningPasses) {
  LoopPasses first, second;
  auto loop = makeLoop();
  loop->start(first.pass());
  expectWaitingOnPoll(300);
  loop->stop();
  // The new run uses the same sleeper: a timer left from the first would make two pending and
  // upset the checks below.
  ASSERT_TRUE(sleeper_->settlesAt(0));  // the first run's timer is gone
  loop->start(second.pass());
  ASSERT_TRUE(eventually([&] { return second.ended() == 1; }));
  expectWaitingOnPoll(300);
  // If the first run still lived, this advance would bring it to a second pass as well.
  sleeper_->advanceSeconds(300);
  ASSERT_TRUE(eventually([&] { return second.ended() == 2; }));
  expectWaitingOnPoll(300);
  EXPECT_EQ(first.started(), 1u);
}

}  // namespace
}  // namespace tallowmere
