// The reports watch: when it asks, what it publishes, and that each change is told once.

#include <gtest/gtest.h>

#include <chrono>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "base/Clock.hpp"
#include "base/MainQueue.hpp"
#include "core/Environment/Notifier.hpp"
#include "core/Environment/tests/RecordingNotifier.hpp"
#include "core/Reports/ReportsWatch.hpp"
#include "core/Reports/tests/ReportsTestLog.hpp"
#include "core/Reports/tests/ReportsWatchProbe.hpp"
#include "core/Reports/tests/ScriptedReportService.hpp"
#include "core/Settings/AccountSettings.hpp"
#include "core/Settings/MemoryStore.hpp"
#include "core/Settings/Settings.hpp"

namespace watchtest {

using namespace tallowmere;
using namespace reportstest;
using namespace std::chrono;
using Reason = ReportsWatch::Reason;

// Also serves as the signed-in account's ID in these tests.
const base::UUID reportA = *base::UUID::fromText("6B29FC40-CA47-1067-B31D-00DD010662DA");
const base::UUID reportB = *base::UUID::fromText("0F8FAD5B-D9CB-469F-A165-70867728950E");
const ReportMoment noon = sys_days{2026y / March / 2} + 12h;

class ReportsWatchTest : public ::testing::Test {
 protected:
  void SetUp() override {
    account_->signedIn = ReportsAccount::Session{reportA, "zoe@example.org"};
    // Nothing runs by itself: requests wait in background_ and timers in timerWork_. A test can
    // therefore look at the watch while a request is still open, which work run inside the call
    // would not allow.
    watch_ = ReportsWatch::make({account_, service_, settings_, notifier_, keptLog(lines_), clock_,
                                 [](base::Clock::WallTime) { return 3600; }, &main_,
                                 [this](std::function<void()> work) { background_.push_back(std::move(work)); },
                                 [this](double seconds, std::function<void()> work) -> ReportsWatch::Cancel {
                                   // Every wait is recorded, but only the latest work is kept.
                                   // Cancelling just counts, so a test can still fire a timer that
                                   // was cancelled.
                                   timers_.push_back(seconds);
                                   timerWork_ = std::move(work);
                                   return [this] { ++timersCancelled_; };
                                 }});
  }
  // Runs the requests waiting on the worker and hands their answers to the main thread.
  void settle() {
    // Goes round until both queues are empty, because an answer handled on the main queue may put
    // new work on the worker.
    while (!background_.empty() || main_.pendingCount() > 0) {
      while (!background_.empty()) {
        auto work = std::move(background_.front());
        background_.pop_front();
        work();
      }
      main_.drain();
    }
  }
  // Reduces the notifications to short texts in the order shown. A reply is named by its report ID
  // and a status by its support ID; other kinds are left out.
  std::vector<std::string> shown() {
    std::vector<std::string> out;
    for (const auto& notification : notifier_->shown()) {
      if (auto* reply = std::get_if<AppNotification::ReportReply>(&notification.value))
        out.push_back("reply " + reply->reportID.text());
      if (auto* status = std::get_if<AppNotification::ReportStatus>(&notification.value))
        out.push_back("status " + status->supportID);
    }
    return out;
  }

  base::ManualMainQueue main_;
  std::deque<std::function<void()>> background_;
  // Starts at 13:00, an hour after the earliest change the tests script, and moves when a test
  // advances it.
  std::shared_ptr<base::ManualClock> clock_ = std::make_shared<base::ManualClock>(noon + 1h);
  std::shared_ptr<MemoryStore> store_ = std::make_shared<MemoryStore>();
  std::shared_ptr<Settings> settings_ = std::make_shared<Settings>(store_);
  std::shared_ptr<RecordingNotifier> notifier_ = std::make_shared<RecordingNotifier>();
  std::shared_ptr<KeptLines> lines_ = std::make_shared<KeptLines>();
  std::shared_ptr<TestReportsAccount> account_ = std::make_shared<TestReportsAccount>();
  std::shared_ptr<ScriptedReportService> service_ = std::make_shared<ScriptedReportService>();
  std::shared_ptr<ReportsWatch> watch_;
  std::vector<double> timers_;
  std::function<void()> timerWork_;
  int timersCancelled_ = 0;
};

TEST_F(ReportsWatchTest, EachChangeIsNotifiedOnceOldestFirstAndTheSettingHoldsTheNewest) {
  // Deliberately out of order: two minutes past noon, noon, one minute past. The notifications
  // must come sorted by time, with both changes of TM-1 before the one of TM-2.
  service_->unseen = {std::vector<UnseenReport>{{reportB, "TM-2", ReportChange::status, noon + 2min},
                                                {reportA, "TM-1", ReportChange::reply, noon},
                                                {reportA, "TM-1", ReportChange::status, noon + 1min}}};
  watch_->check(Reason::launch);
  settle();
  EXPECT_EQ(shown(), (std::vector<std::string>{"reply " + reportA.text(), "status TM-1", "status TM-2"}));
  EXPECT_EQ(watch_->unseenCount(), 3);
  EXPECT_EQ(watch_->latestChange(), noon + 2min);
  // The newest moment is stored, not the time of the check, together with the offset of 3600 that
  // the fixture's function gives.
  EXPECT_EQ(settings_->account().reportsNotifiedThrough()->millisecondsSince1970,
            duration_cast<milliseconds>((noon + 2min).time_since_epoch()).count());
  EXPECT_EQ(settings_->account().reportsNotifiedThrough()->offsetSeconds, 3600);

  // The same changes again, and one exactly at the stored moment: nothing new is told.
  service_->unseen = {std::vector<UnseenReport>{{reportB, "TM-2", ReportChange::status, noon + 2min},
                                                {reportA, "TM-1", ReportChange::reply, noon}}};
  watch_->check(Reason::timer);
  settle();
  EXPECT_EQ(shown().size(), 3u);
  EXPECT_EQ(watch_->unseenCount(), 2);

  // An unreadable setting counts as none; an empty answer tells nothing and leaves the setting.
  store_->setString("yesterday", "reportsNotifiedThrough");
  service_->unseen = {std::vector<UnseenReport>{}};
  watch_->check(Reason::signedIn);
  settle();
  EXPECT_EQ(watch_->unseenCount(), 0);
  EXPECT_EQ(watch_->latestChange(), std::nullopt);
  EXPECT_EQ(store_->string("reportsNotifiedThrough"), "yesterday");
  service_->unseen = {std::vector<UnseenReport>{{reportA, "TM-1", ReportChange::reply, noon}}};
  watch_->check(Reason::signedIn);
  settle();
  // The reply from noon is told a second time: with the setting unreadable, there is no moment to
  // hold it back.
  EXPECT_EQ(shown().size(), 4u);
}

TEST_F(ReportsWatchTest, AsksOnlyWhenAllowedAndAtMostOnceAtATime) {
  // Signed out, or signed in with locked records: no request, and nothing to show.
  service_->unseen = {std::vector<UnseenReport>{{reportA, "TM-1", ReportChange::reply, noon}}};
  watch_->check(Reason::launch);
  settle();
  EXPECT_EQ(watch_->unseenCount(), 1);
  // The account itself says the records are locked, so the watch clears its count without asking.
  // Of the three checks up to here, the first alone reaches the service.
  account_->locked = true;
  watch_->check(Reason::launch);
  settle();
  EXPECT_EQ(watch_->unseenCount(), 0);
  EXPECT_EQ(watch_->latestChange(), std::nullopt);
  account_->locked = false;
  account_->signedIn.reset();
  watch_->check(Reason::timer);
  EXPECT_EQ(service_->takeCalls(), std::vector<std::string>{"unseen"});

  // Two checks started together make one request; each caller hears when it is over.
  account_->signedIn = ReportsAccount::Session{reportA, ""};
  int over = 0;
  // The second check arrives while the first request still waits in background_. It joins that
  // request, and its callback must run as well.
  watch_->check(Reason::myReportsOpened, [&] { ++over; });
  watch_->check(Reason::signedIn, [&] { ++over; });
  settle();
  EXPECT_EQ(service_->takeCalls(), std::vector<std::string>{"unseen"});
  EXPECT_EQ(over, 2);

  // Activation within 60 s of the last success is held back; a failure starts no new hold.
  clock_->advance(59s);
  watch_->check(Reason::becameActive);
  settle();
  EXPECT_TRUE(service_->takeCalls().empty());
  service_->unseen = {std::unexpected(ServiceError(ServiceUnreachable{}))};
  watch_->check(Reason::launch);
  settle();
  clock_->advance(1s);
  watch_->check(Reason::becameActive);
  settle();
  EXPECT_EQ(service_->takeCalls(), (std::vector<std::string>{"unseen", "unseen"}));
  EXPECT_EQ(lines_->texts(), std::vector<std::string>{"reports.fetch_failed reason=unreachable"});
}

TEST_F(ReportsWatchTest, LockedRecordsClearTheCountAndReadTheLockAgain) {
  // Two checks are made against three answers, so a third request would be given the 500.
  service_->unseen = {std::vector<UnseenReport>{{reportA, "TM-1", ReportChange::reply, noon}},
                      std::unexpected(refusedWith(403, "keys.records_locked")), std::unexpected(refusedWith(500))};
  watch_->check(Reason::launch);
  settle();
  watch_->check(Reason::launch);
  settle();
  EXPECT_EQ(watch_->unseenCount(), 0);
  EXPECT_EQ(watch_->latestChange(), std::nullopt);
  // The refusal makes the watch read the lock state again, once. It is not logged as a failed
  // fetch, and the request must count as over or later checks would be held up.
  EXPECT_EQ(account_->lockReads, 1);
  EXPECT_TRUE(lines_->texts().empty());
  EXPECT_FALSE(probeOf(*watch_).isAsking());

  // With nothing unseen, opening a report must leave the count at 0 and not take it below.
  watch_->opened(reportA);
  EXPECT_EQ(watch_->unseenCount(), 0);
  service_->unseen = {std::vector<UnseenReport>{{reportA, "TM-1", ReportChange::reply, noon},
                                                {reportA, "TM-1", ReportChange::status, noon},
                                                {reportB, "TM-2", ReportChange::reply, noon}}};
  watch_->check(Reason::launch);
  settle();
  // The count falls by one for an opened report, not by that report's number of changes: 3 becomes
  // 2 here.
  watch_->opened(reportB);  // whichever report: one fewer
  EXPECT_EQ(watch_->unseenCount(), 2);
}

TEST_F(ReportsWatchTest, TheTimerChecksEveryPeriodOnceStartedAndWaitsForTheCheck) {
  // The second start must not set a second timer.
  watch_->start();
  watch_->start();
  EXPECT_EQ(timers_, std::vector<double>{1800});
  // Fires the timer. Its request is still queued, so no new wait may be set yet; settle ends the
  // check and the second 1800 appears.
  timerWork_();
  EXPECT_EQ(timers_.size(), 1u) << "the next wait begins once the check is over";
  settle();
  EXPECT_EQ(timers_, (std::vector<double>{1800, 1800}));
  EXPECT_EQ(service_->takeCalls(), std::vector<std::string>{"unseen"});
  watch_->stop();
  EXPECT_EQ(timersCancelled_, 1);
  // Fires the work of the cancelled timer, as if it had gone off just as the watch stopped. It
  // must not ask.
  timerWork_();
  settle();
  EXPECT_TRUE(service_->takeCalls().empty());
}

}  // namespace watchtest
