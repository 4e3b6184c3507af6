/*
 * Drives MainThreadWatch by hand, with a clock and a processor time that the tests move
 * themselves, so no test sleeps or depends on real timing. A test moves now_, calls awake,
 * aboutToBlock, beatNow or lookNow as the loop and timers would, and then reads the log lines, the
 * seconds told and the recorded timer calls. The last test covers StallReports, with a queue that
 * holds the work until the test runs it.
 */
#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/Diagnostics/CrashReportStore.hpp"
#include "core/Diagnostics/MainThreadWatch.hpp"
#include "core/Diagnostics/StallReports.hpp"
#include "core/Diagnostics/tests/CrashReportSamples.hpp"
#include "packages/logging/Log.hpp"

namespace {

using tallowmere::MainThreadWatch;

// Reports each level as disabled and discards what is written, so the lines reach the tests only
// through the sink given to log_.
class QuietWatchSystemLog final : public marlowgate::SystemLog {
 public:
  bool isEnabled(marlowgate::LogLevel) const override { return false; }
  void write(std::string_view, std::string_view, marlowgate::LogLevel, std::string_view) override {}
};

// Remembers how the watch armed its look timer: a number of seconds, "park" or "cancel".
class RecordedLookTimer final : public MainThreadWatch::LookTimer {
 public:
  // Keeps the first five characters of the six-decimal text, so 2.0 is recorded as "2.000" and
  // 30.0 as "30.00". Expected values in the tests must use that form.
  void schedule(double seconds) override { calls.push_back(std::to_string(seconds).substr(0, 5)); }
  void park() override { calls.push_back("park"); }
  void cancel() override { calls.push_back("cancel"); }
  std::vector<std::string> calls;
};

class MainThreadWatchTest : public ::testing::Test {
 protected:
  // With logs on, the watch gets the look timer; with logs off it gets none and runs on beats
  // alone. The beat interval is 0.1 s and the stall threshold 0.25 s, which the gaps in the tests
  // are chosen around.
  std::unique_ptr<MainThreadWatch> watch(bool logs) {
    auto made = std::make_unique<MainThreadWatch>(
        MainThreadWatch::Setup{log_, 0.1, 0.25, logs, [this] { return now_; }, [this] { return cpu_; }, nullptr});
    made->setOnStallEnded([this](double seconds) { told_.push_back(seconds); });
    made->start(logs ? look_ : nullptr);
    // Drops whatever start recorded, so a test sees only the timer calls that it causes itself.
    look_->calls.clear();
    return made;
  }
  // The lines as "ms/ongoing".
  std::vector<std::string> said() const {
    std::vector<std::string> out;
    for (const auto& line : lines_) {
      EXPECT_EQ(line.code, "app.main_thread_stalled");
      EXPECT_EQ(line.category, "interface");
      out.push_back(std::to_string(*line.values.at("ms").integer()) + "/" +
                    (*line.values.at("ongoing").boolean() ? "ongoing" : "ended"));
    }
    return out;
  }

  double now_ = 1000;
  double cpu_ = 5;
  std::vector<double> told_;
  // Declared before log_, whose sink appends here, so that the list is destroyed after the log.
  std::vector<marlowgate::LogLine> lines_;
  std::shared_ptr<RecordedLookTimer> look_ = std::make_shared<RecordedLookTimer>();
  std::shared_ptr<marlowgate::Log> log_ = std::make_shared<marlowgate::Log>(
      marlowgate::FixedText("app.tallowmere"), nullptr, [] { return marlowgate::Timestamp{}; },
      [this](const marlowgate::LogLine& line) { lines_.push_back(line); }, std::make_shared<QuietWatchSystemLog>());
};

TEST_F(MainThreadWatchTest, WorkThatHoldsTheLoopForTheThresholdOrMoreIsAStall) {
  struct Case {
    double gap;
    int stalls;
    std::vector<std::string> said;
  };
  const Case cases[] = {
      {0.2, 0, {}},
      {0.25, 1, {"250/ended"}},
      {0.3, 1, {"300/ended"}},
  };
  for (const auto& c : cases) {
    lines_.clear();
    told_.clear();
    auto w = watch(true);
    w->awake();
    // The gap runs from awake to the beat. Near 1000 a double can take a step of exactly 0.25, so
    // the middle case lands on the threshold itself and shows that the limit is inclusive.
    now_ += c.gap;
    w->beatNow();
    EXPECT_EQ(w->stalls(), c.stalls) << c.gap;
    EXPECT_EQ(said(), c.said) << c.gap;
    ASSERT_EQ(told_.size(), static_cast<std::size_t>(c.stalls)) << c.gap;
    if (c.stalls) {
      EXPECT_NEAR(told_[0], c.gap, 1e-9);
    }
    // cpu_ never moves in this test, so the stretch has no processor time to report.
    EXPECT_EQ(w->longestCPUMilliseconds(), 0);
  }
}

TEST_F(MainThreadWatchTest, TimeSpentWaitingForEventsNeverCounts) {
  auto w = watch(true);
  w->aboutToBlock();
  EXPECT_EQ(look_->calls, std::vector<std::string>{"park"});
  now_ += 600;
  w->awake();
  now_ += 0.05;
  w->aboutToBlock();
  EXPECT_EQ(w->stalls(), 0);
  EXPECT_TRUE(lines_.empty());
  EXPECT_EQ(look_->calls, (std::vector<std::string>{"park", "2.000", "park"}));
}

TEST_F(MainThreadWatchTest, AStallStillGoingOnIsToldAtTwoTenAndFortySecondsThenOnceItEnds) {
  auto w = watch(true);
  w->awake();
  look_->calls.clear();
  // The look timer fires when it was armed to; one early look says nothing and rearms for the rest.
  for (double at : {1.0, 2.0, 10.0, 40.0}) {
    now_ = 1000 + at;
    w->lookNow();
  }
  now_ = 1045;
  w->aboutToBlock();
  EXPECT_EQ(said(), (std::vector<std::string>{"2000/ongoing", "10000/ongoing", "40000/ongoing", "45000/ended"}));
  // The looks are due 2, 10 and 40 s into the stall. The early look at 1 s rearms for the missing
  // 1 s, the one at 2 s for 8, the one at 10 s for 30, and from 40 s on the step stays 30.
  EXPECT_EQ(look_->calls, (std::vector<std::string>{"1.000", "8.000", "30.00", "30.00", "park"}));
  EXPECT_EQ(told_, std::vector<double>{45.0});
  EXPECT_EQ(w->longestMilliseconds(), 45000);

  // The next stretch counts its lines afresh.
  w->awake();
  now_ += 2;
  w->lookNow();
  EXPECT_EQ(said().back(), "2000/ongoing");
}

TEST_F(MainThreadWatchTest, TheHangSamplerIsToldOfAStallStillGoingOnAndCanAskHowLongItLasts) {
  std::vector<double> stillStalled;
  MainThreadWatch w({log_, 0.1, 0.25, true, [this] { return now_; }, nullptr,
                     [&](double seconds) { stillStalled.push_back(seconds); }});
  w.start(look_);
  w.awake();
  now_ += 1.5;
  w.lookNow();
  // The sampler's callback keeps to the first look time, 2 s, and not to the 0.25 s threshold, so
  // 1.5 s is still silent although stalledSeconds already answers.
  EXPECT_TRUE(stillStalled.empty());
  EXPECT_EQ(w.stalledSeconds(), 1.5);
  now_ += 0.5;
  w.lookNow();
  EXPECT_EQ(stillStalled, std::vector<double>{2.0});
  w.aboutToBlock();
  // Empty means that the loop is waiting or the watch has stopped; a loop that has just woken
  // answers 0.0 instead.
  EXPECT_EQ(w.stalledSeconds(), std::nullopt);
  w.awake();
  EXPECT_EQ(w.stalledSeconds(), 0.0);
  w.stop();
  EXPECT_EQ(w.stalledSeconds(), std::nullopt);
}

TEST_F(MainThreadWatchTest, ALookThatFindsTheLoopWaitingSaysNothingAndDoesNotRearm) {
  auto w = watch(true);
  w->aboutToBlock();
  look_->calls.clear();
  now_ += 30;
  w->lookNow();
  EXPECT_TRUE(lines_.empty());
  EXPECT_TRUE(look_->calls.empty());
  w->awake();
  // Waking arms the timer afresh for the full 2 s, which is why a look during the wait need not
  // rearm.
  EXPECT_EQ(look_->calls, std::vector<std::string>{"2.000"});
}

TEST_F(MainThreadWatchTest, BeatModeCountsLateBeatsWithTheirProcessorTimeAndLogsNothing) {
  auto w = watch(false);
  // In beat mode the interval is taken off before the threshold is applied: 0.34 - 0.1 = 0.24 s is
  // no stall, while the next gap, 0.4 - 0.1 = 0.3 s, is one and gives the 300 ms below.
  now_ += 0.34;
  w->beatNow();
  EXPECT_EQ(w->stalls(), 0);
  now_ += 0.4;
  cpu_ += 0.125;
  w->beatNow();
  EXPECT_EQ(w->stalls(), 1);
  EXPECT_EQ(w->longestMilliseconds(), 300);
  EXPECT_EQ(w->longestCPUMilliseconds(), 125);
  ASSERT_EQ(told_.size(), 1u);
  EXPECT_NEAR(told_[0], 0.4, 1e-9);  // the whole gap, beat interval included
  EXPECT_TRUE(lines_.empty());
  EXPECT_TRUE(look_->calls.empty());

  // Clears only the longest values; the stall count runs on.
  w->resetLongest();
  EXPECT_EQ(w->longestMilliseconds(), 0);
  EXPECT_EQ(w->longestCPUMilliseconds(), 0);
  EXPECT_EQ(w->stalls(), 1);
}

TEST_F(MainThreadWatchTest, AfterStopNothingIsSaidOrTold) {
  auto w = watch(true);
  w->stop();
  EXPECT_EQ(look_->calls, std::vector<std::string>{"cancel"});
  now_ += 5;
  w->lookNow();
  w->beatNow();
  EXPECT_TRUE(lines_.empty());
  EXPECT_TRUE(told_.empty());
}

TEST(StallReports, LongStallsWithConsentBecomeReportsOffTheMainThread) {
  char pattern[] = "/tmp/tallowmere-stall-reports-XXXXXX";
  std::filesystem::path folder = ::mkdtemp(pattern);
  auto store = std::make_shared<tallowmere::CrashReportStore>(folder, base::UUID{});
  bool consent = true;
  int added = 0;
  int consentAsked = 0;
  // Holds the work given to StallReports, so the test can show what happens before it runs and can
  // change the consent in between.
  std::vector<std::function<void()>> queued;
  tallowmere::StallReports stalls({[&] {
                                     ++consentAsked;
                                     return consent;
                                   },
                                   [] {
                                     auto context = crashtest::context();
                                     context.makeID = base::UUID::random;
                                     return context;
                                   },
                                   store, [&] { ++added; },
                                   [&](std::function<void()> work) { queued.push_back(std::move(work)); }});
  stalls.stallEnded(1.999);
  EXPECT_TRUE(queued.empty());
  // Two seconds is the lower limit for a report: 1.999 queued nothing, and this one is queued and
  // later stored as 2.001, rounded to milliseconds.
  stalls.stallEnded(2.0006);
  consent = false;
  stalls.stallEnded(3.0);
  // Nothing has been read or written on the calling thread.
  EXPECT_EQ(consentAsked, 0);
  EXPECT_EQ(store->count(), 0);

  consent = true;
  // Consent is read when the work runs, not when the stall ended. The second stall is therefore
  // dropped, and added rises only for the report that was stored.
  queued[0]();
  consent = false;
  queued[1]();
  auto waiting = store->waiting();
  ASSERT_EQ(waiting.size(), 1u);
  EXPECT_EQ(waiting[0].kind, tallowmere::CrashReport::Kind::stall);
  EXPECT_EQ(waiting[0].hangSeconds, 2.001);
  EXPECT_EQ(added, 1);
  std::filesystem::remove_all(folder);
}

}  // namespace
