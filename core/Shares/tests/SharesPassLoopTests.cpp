// The loop and the step policy of the sharing pass, over a service that answers the terms and
// receiving steps the test scripts. The loop waits on a sleeper of the test's own clock.

#include <gtest/gtest.h>

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <vector>

#include "base/Clock.hpp"
#include "core/Shares/SharesPass.hpp"
#include "core/Shares/tests/SharesTestService.hpp"
#include "core/Store/RecordStore.hpp"
#include "core/Store/tests/StoreTestFiles.hpp"
#include "core/Sync/tests/SteppedSleeper.hpp"
#include "core/Sync/tests/SyncEngineFixture.hpp"
#include "testsupport/Eventually.hpp"

namespace tallowmere {
namespace {

using sharestest::SharesTestService;
using synctest::SteppedSleeper;
using testsupport::eventually;

// Drives the pass loop and single passes with scripted receiving steps and a sleeper whose time
// moves only when a test advances it. A test scripts failures, starts the loop or calls pass
// itself, and then waits until the count of read steps and the pending sleep match what it
// expects. The test and the pass run on different threads and meet in ScriptedSteps::Shared, whose
// mutex guards the scripts, the counts and the flag that holds a pass open.
const ServiceError loopUnreachable = ServiceUnreachable{};
ServiceError loopRefused(int status, std::optional<std::int64_t> wait = std::nullopt) {
  return ServiceRefused{.status = status, .code = "request.failed", .retryAfterSeconds = wait};
}

// Receiving steps that count the passes, answer from a script (success once the script is
// used up) and can hold a pass open until the test lets it go.
class ScriptedSteps final : public IncomingShareSteps {
 public:
  // Kept apart from the steps because the pass takes ownership of those; the fixture holds on to
  // this part to script answers and read counts.
  struct Shared {
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<SharesDone> readAnswers;
    std::deque<SharesDone> claimAnswers;
    int reads = 0;
    int claims = 0;
    bool holding = false;
  };
  explicit ScriptedSteps(std::shared_ptr<Shared> shared) : shared_(std::move(shared)) {}

  // Counts before it waits, so a test that sees reads() reach 1 knows the pass is inside this
  // step. Waiting gives up the mutex, without which reads() and release() would block while a pass
  // is held.
  SharesDone readShares(SharesPassRun&, SharesPassOutcome& outcome) override {
    std::unique_lock lock(shared_->mutex);
    ++shared_->reads;
    shared_->changed.notify_all();
    shared_->changed.wait(lock, [&] { return !shared_->holding; });
    ++outcome.claimed;
    return next(shared_->readAnswers);
  }
  // Does not wait on the holding flag: a pass is held open at its read step only.
  SharesDone claimIncoming(SharesPassRun&, SharesPassOutcome& outcome) override {
    std::lock_guard guard(shared_->mutex);
    ++shared_->claims;
    ++outcome.received;
    return next(shared_->claimAnswers);
  }

 private:
  // Takes one answer per call, from the front. The caller must hold the mutex, as the queues are
  // filled from the test's thread.
  static SharesDone next(std::deque<SharesDone>& answers) {
    if (answers.empty()) return {};
    auto answer = answers.front();
    answers.pop_front();
    return answer;
  }
  std::shared_ptr<Shared> shared_;
};

class SharesPassLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    SharesSetup setup;
    setup.service = service_;
    setup.clock = std::make_shared<base::ManualClock>();
    auto opening = RecordStore::open(folder_ / "store.sqlite", base::UUID::random(),
                                     std::make_shared<synctest::QuietSyncStoreLog>(), setup.clock);
    ASSERT_TRUE(std::holds_alternative<RecordStore::Ready>(opening));
    setup.store = std::get<RecordStore::Ready>(opening).store;
    setup.sleeper = sleeper_;
    setup.authorize = [](const SharesSetup::Body& body) { return body("token"); };
    setup.webTerms = [this](const AccountTerms&) { ++termsHanded_; };
    // The steps share steps_ with the fixture, so counts stay readable after the pass is gone.
    pass_ = std::make_unique<SharesPass>(std::move(setup), std::make_unique<ScriptedSteps>(steps_));
  }
  void TearDown() override {
    // Lets a held pass go before the pass object is destroyed. A test that stops early on a failed
    // ASSERT may leave holding set, and the read step would then wait with nobody left to wake it.
    release();
    pass_.reset();
  }

  int reads() const {
    std::lock_guard guard(steps_->mutex);
    return steps_->reads;
  }
  void hold() {
    std::lock_guard guard(steps_->mutex);
    steps_->holding = true;
  }
  void release() {
    {
      std::lock_guard guard(steps_->mutex);
      steps_->holding = false;
    }
    steps_->changed.notify_all();
  }
  // Queues one failure per read step to come. Answers not yet used stay in front, so the new ones
  // follow them.
  void failReads(std::vector<SharesFailure> failures) {
    std::lock_guard guard(steps_->mutex);
    for (auto& failure : failures) steps_->readAnswers.push_back(std::unexpected(failure));
  }
  // Waits until the loop has run `passes` passes and sleeps on a wait of `seconds`.
  bool settlesAfter(int passes, double seconds) const {
    // All three must hold at once: the count alone is reached while the pass still runs, and the
    // sleep alone could belong to an earlier pass. Exactly one pending sleep also shows that no
    // second loop is waiting.
    return eventually([&] {
      const auto pending = sleeper_->pendingSeconds();
      return reads() == passes && pending.size() == 1 && pending.front() == seconds;
    });
  }

  testing::ScratchFolder folder_;
  std::shared_ptr<SharesTestService> service_ = std::make_shared<SharesTestService>();
  std::shared_ptr<SteppedSleeper> sleeper_ = std::make_shared<SteppedSleeper>();
  std::shared_ptr<ScriptedSteps::Shared> steps_ = std::make_shared<ScriptedSteps::Shared>();
  // Atomic because the handler may run on the loop's thread while the test reads the count.
  std::atomic<int> termsHanded_ = 0;
  std::unique_ptr<SharesPass> pass_;
};

TEST_F(SharesPassLoop, RunsTheFirstPassAtOnceAndTheNextOnTheTicker) {
  pass_->start();
  ASSERT_TRUE(settlesAfter(1, 300));
  pass_->start();  // a second start adds no loop and no pass
  sleeper_->advanceSeconds(299);
  // Of the 300 seconds 299 are over, so the same sleep is still pending with 1 second left and no
  // pass has been added.
  ASSERT_TRUE(settlesAfter(1, 1));
  sleeper_->advanceSeconds(1);
  EXPECT_TRUE(settlesAfter(2, 300));
}

TEST_F(SharesPassLoop, NudgesDuringAPassGiveOneMorePass) {
  hold();
  pass_->start();
  ASSERT_TRUE(eventually([&] { return reads() == 1; }));
  // The five nudges arrive while the first pass is held in its read step. They merge into one
  // pass, which makes two reads and not six.
  for (int i = 0; i < 5; ++i) pass_->nudge();
  release();
  ASSERT_TRUE(settlesAfter(2, 300));
  EXPECT_EQ(reads(), 2);
}

TEST_F(SharesPassLoop, NudgesWithoutALoopDoNothing) {
  pass_->nudge();
  pass_->start();
  ASSERT_TRUE(settlesAfter(1, 300));
  pass_->stop().wait();
  pass_->nudge();
  // An empty list of sleeps shows that the nudge after the stop did not bring the loop back.
  EXPECT_TRUE(eventually([&] { return sleeper_->pending().empty(); }));
  EXPECT_EQ(reads(), 1);
}

TEST_F(SharesPassLoop, BacksOffAfterFailuresAndStartsAgainAfterASuccess) {
  failReads(std::vector<SharesFailure>(10, loopUnreachable));
  pass_->start();
  int passes = 1;
  // The wait doubles from 5 up to 320; the next doubling would be 640 and is cut to 600, where it
  // stays. Ten failures use up the script, and passes then stands at 11.
  for (double wait : {5, 10, 20, 40, 80, 160, 320, 600, 600, 600}) {
    ASSERT_TRUE(settlesAfter(passes, wait)) << "after pass " << passes;
    sleeper_->advanceSeconds(wait);
    ++passes;
  }
  ASSERT_TRUE(settlesAfter(passes, 300));  // the eleventh pass succeeded
  failReads({loopUnreachable});
  sleeper_->advanceSeconds(300);
  EXPECT_TRUE(settlesAfter(passes + 1, 5));
}

TEST_F(SharesPassLoop, WaitsAsLongAsABusyServiceAsksWhenThatIsLonger) {
  failReads({loopRefused(429, 900), loopRefused(429), loopRefused(429, 3)});
  pass_->start();
  // The service asks for 900 seconds where the back-off would give 5, so 900 wins. The failure
  // still counts as a step of the back-off, which is why the next wait is 10 and not 5.
  ASSERT_TRUE(settlesAfter(1, 900));
  sleeper_->advanceSeconds(900);
  ASSERT_TRUE(settlesAfter(2, 10));  // no seconds given: the back-off goes on
  sleeper_->advanceSeconds(10);
  EXPECT_TRUE(settlesAfter(3, 20));  // fewer seconds than the back-off: the back-off
}

TEST_F(SharesPassLoop, StopLetsThePassFinishAndStartsNoOther) {
  hold();
  pass_->start();
  ASSERT_TRUE(eventually([&] { return reads() == 1; }));
  auto ended = pass_->stop();
  // The pass is held in its read step, so the future must not be ready yet. A wait of zero asks
  // for its state without blocking.
  EXPECT_EQ(ended.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
  release();
  ended.wait();
  pass_->nudge();
  EXPECT_TRUE(eventually([&] { return sleeper_->pending().empty(); }));
  EXPECT_EQ(reads(), 1);
  // The claim step comes after the read step where stop arrived, so a count of 1 shows that the
  // pass ran on to its later steps.
  EXPECT_EQ(steps_->claims, 1);
}

TEST_F(SharesPassLoop, TwoCallersWhileALoopPassRunsGetTwoPassesOfTheirOwn) {
  hold();
  pass_->start();
  ASSERT_TRUE(eventually([&] { return reads() == 1; }));
  // std::launch::async puts each call on a thread of its own. Deferred calls would start only at
  // get(), after the release, and would not overlap the loop's pass.
  auto first = std::async(std::launch::async, [&] { return pass_->pass(); });
  auto second = std::async(std::launch::async, [&] { return pass_->pass(); });
  release();
  const auto a = first.get();
  const auto b = second.get();
  ASSERT_TRUE(a && b);
  EXPECT_EQ(a->claimed, 1);  // each pass counts its own
  EXPECT_EQ(b->claimed, 1);
  // One read by the loop's pass and one for each caller: neither caller is given the result of the
  // pass already running or of the other's.
  EXPECT_EQ(reads(), 3);
}

// ---- the steps of one pass

TEST_F(SharesPassLoop, EveryStepRunsAndThePassFailsWithTheFirstFailure) {
  // The terms step fails first with 403 and the claim step later as unreachable, while the read
  // step between them succeeds. The pass must report the 403 and still run both later steps.
  service_->setTerms(std::unexpected(loopRefused(403)));
  {
    std::lock_guard guard(steps_->mutex);
    steps_->claimAnswers.push_back(std::unexpected(SharesFailure(loopUnreachable)));
  }
  const auto failed = pass_->pass();
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), SharesFailure(loopRefused(403)));
  EXPECT_EQ(reads(), 1);
  EXPECT_EQ(steps_->claims, 1);
  EXPECT_FALSE(pass_->offline());  // the first failure was a refusal
  EXPECT_EQ(termsHanded_, 0);

  service_->setTerms(AccountTerms{});
  ASSERT_TRUE(pass_->pass());
  ASSERT_TRUE(pass_->pass());
  // Three passes ask only twice: the first was refused, the second got the terms and handed them
  // on, and the third had no need to ask.
  EXPECT_EQ(service_->count("accountTerms"), 2);  // asked until one answer was handed on
  EXPECT_EQ(termsHanded_, 1);
}

TEST_F(SharesPassLoop, OfflineFollowsTheFirstFailureOfTheLastPass) {
  struct Case {
    const char* shows;
    std::vector<SharesFailure> reads;  // the read step's failures, pass after pass
    std::vector<bool> offline;
  };
  const std::vector<Case> cases{
      {"unreachable, then a pass without failure", {loopUnreachable}, {true, false}},
      {"a refusal first", {loopRefused(400)}, {false}},
      {"a refusal of this side", {ShareRefusal::unreadable}, {false}},
  };
  for (const auto& c : cases) {
    failReads(c.reads);
    // One pass for each expected value. In the first case the script holds a single failure, so
    // the second pass succeeds and must clear the offline state. The same pass object serves all
    // the cases.
    for (bool offline : c.offline) {
      (void)pass_->pass();
      EXPECT_EQ(pass_->offline(), offline) << c.shows;
    }
  }
  // Unreachable later in the pass does not count when a refusal came first.
  failReads({loopRefused(400)});
  {
    std::lock_guard guard(steps_->mutex);
    steps_->claimAnswers.push_back(std::unexpected(SharesFailure(loopUnreachable)));
  }
  (void)pass_->pass();
  EXPECT_FALSE(pass_->offline());
}

}  // namespace
}  // namespace tallowmere
