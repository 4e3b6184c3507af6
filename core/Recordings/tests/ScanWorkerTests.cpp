/*
 * Checks how scan requests are joined, delayed and delivered by a ScanWorker running over the
 * fixture's store. ManualSchedule takes the place of a timer, so a settle delay ends only when a
 * test calls endAll() or the worker cuts it short. Deliveries notes who was handed a scan and in
 * which order, and the fixture's log shows which scans ran and with which trigger. Tests wait for
 * the worker to be idle, or for a scan to return, before they read these results.
 */
#include <future>
#include <latch>

#include "core/Recordings/ScanWorker.hpp"
#include "core/Recordings/tests/RecordingStoreTestSupport.hpp"

namespace storetest {
namespace {

// What each request may hold; these scans find a record at most.
constexpr auto few = RecordingStore::Documents::readAFew;

// Settle delays wait here until the test lets them end.
struct ManualSchedule {
  std::mutex mutex;
  std::vector<std::pair<double, std::function<void()>>> delays;

  ScanWorker::Schedule schedule() {
    // The work is only stored here, never run, and the callback points at this object, which must
    // outlive its use by the worker.
    return [this](double seconds, std::function<void()> work) {
      std::lock_guard guard(mutex);
      delays.emplace_back(seconds, std::move(work));
    };
  }
  void endAll() {
    std::vector<std::pair<double, std::function<void()>>> due;
    {
      std::lock_guard guard(mutex);
      // The delays are taken out under the lock and run after it is released. Work that scheduled
      // again would otherwise lock the same mutex twice; a delay added that way waits for the next
      // endAll().
      due.swap(delays);
    }
    for (auto& [seconds, work] : due) work();
  }
  std::size_t count() {
    std::lock_guard guard(mutex);
    return delays.size();
  }
};

// What each requester was handed, in the order of delivery.
struct Deliveries {
  std::mutex mutex;
  std::vector<std::pair<std::string, std::int64_t>> received;  // requester, the scan's recording count

  ScanWorker::Deliver to(std::string who) {
    return [this, who](const RecordingStore::Scan& scan) {
      std::lock_guard guard(mutex);
      received.emplace_back(who, static_cast<std::int64_t>(scan.recordings.size()));
    };
  }
};

class ScanWorkerTest : public StoreTest {
 protected:
  // Moves the store out of the fixture and leaves store_ null. A test that wants a second worker
  // must first assign makeStore() to store_.
  std::shared_ptr<ScanWorker> worker(double settle) {
    return ScanWorker::make(std::shared_ptr<RecordingStore>(std::move(store_)), settle, timers_.schedule());
  }
  std::vector<ScanTrigger> triggers() {
    std::vector<ScanTrigger> out;
    for (const auto& s : log_->scans) out.push_back(s.trigger);
    return out;
  }
  ManualSchedule timers_;
  Deliveries deliveries_;
};

TEST_F(ScanWorkerTest, RequestsDuringASettleDelayJoinItsScanWithTheFirstTrigger) {
  auto w = worker(0.3);
  w->request(ScanTrigger::transcription, deliveries_.to("transcription"), few);
  w->request(ScanTrigger::captureFinished, deliveries_.to("capture"), few);
  w->request(ScanTrigger::watch, deliveries_.to("watch"), few);
  // Three requests share one delay, so only one timer was asked for. The later triggers don't
  // appear in the log, yet each requester is delivered to, in the order of asking.
  ASSERT_EQ(timers_.count(), 1u);
  EXPECT_EQ(timers_.delays[0].first, 0.3);
  EXPECT_TRUE(log_->scans.empty()) << "nothing is scanned while the delay runs";
  w->waitUntilIdle();  // cuts the delay short
  EXPECT_EQ(triggers(), std::vector<ScanTrigger>{ScanTrigger::transcription});
  EXPECT_EQ(deliveries_.received,
            (std::vector<std::pair<std::string, std::int64_t>>{{"transcription", 0}, {"capture", 0}, {"watch", 0}}));
  timers_.endAll();  // the delay's own end now finds nothing to do
  w->waitUntilIdle();
  EXPECT_EQ(log_->scans.size(), 1u);
}

TEST_F(ScanWorkerTest, TheEndOfTheSettleDelayStartsTheScan) {
  auto w = worker(0.3);
  w->request(ScanTrigger::transcription, deliveries_.to("a"), few);
  timers_.endAll();
  w->waitUntilIdle();
  EXPECT_EQ(triggers(), std::vector<ScanTrigger>{ScanTrigger::transcription});
  EXPECT_EQ(deliveries_.received.size(), 1u);
}

TEST_F(ScanWorkerTest, OtherRequestsAndAZeroSettleRunWithoutDelay) {
  // Two ways to avoid the delay: a watch trigger despite a settle time of 0.3, and a transcription
  // trigger with a settle time of 0.
  for (auto [settle, trigger] : {std::pair{0.3, ScanTrigger::watch}, std::pair{0.0, ScanTrigger::transcription}}) {
    auto w = worker(settle);
    auto scan = w->scan(trigger, few);
    EXPECT_EQ(timers_.count(), 0u);
    // Read without waiting for idle: scan() must have logged its scan by the time it returns.
    EXPECT_EQ(log_->scans.back().trigger, trigger);
    store_ = makeStore();
  }
}

TEST_F(ScanWorkerTest, ARequestWhileAScanIsDeliveredGetsAScanOfItsOwn) {
  auto w = worker(0.3);
  // `delivering` tells the test that the first delivery has begun, and `release` holds it open.
  // Without them the later requests could arrive before the first scan ran and join it.
  std::latch delivering(1);
  std::latch release(1);
  w->request(
      ScanTrigger::request,
      [&](const RecordingStore::Scan&) {
        delivering.count_down();
        // Blocks the delivering thread until the test lets go, so the delivery must not run on the
        // test's own thread.
        release.wait();
      },
      few);
  delivering.wait();
  // The first scan is being delivered: these two wait for the next one, which starts without a
  // settle delay because the waiting scan was asked for by the end of a capture.
  recordFolder(own_, "2024-03-05 100000", details("2024-03-05T10:00:00.000+01:00"));
  w->request(ScanTrigger::captureFinished, deliveries_.to("capture"), few);
  w->request(ScanTrigger::transcription, deliveries_.to("transcription"), few);
  // Released only after both requests are queued, so they share one scan. Each gets a count of 1,
  // which shows that the scan ran after the folder was written.
  release.count_down();
  w->waitUntilIdle();
  EXPECT_EQ(timers_.count(), 0u);
  EXPECT_EQ(triggers(), (std::vector<ScanTrigger>{ScanTrigger::request, ScanTrigger::captureFinished}));
  EXPECT_EQ(deliveries_.received,
            (std::vector<std::pair<std::string, std::int64_t>>{{"capture", 1}, {"transcription", 1}}));
}

TEST_F(ScanWorkerTest, EveryRequesterIsDeliveredExactlyOnceUnderLoad) {
  auto w = worker(0.0);
  // Counts deliveries, not scans: requests may join, so the number of scans can vary between runs,
  // while 4 threads with 25 requests must give 100 deliveries.
  std::atomic<int> delivered{0};
  std::vector<std::thread> threads;
  for (int t = 0; t < 4; ++t) {
    threads.emplace_back([&] {
      for (int i = 0; i < 25; ++i)
        w->request(
            ScanTrigger::watch, [&](const RecordingStore::Scan&) { ++delivered; }, few);
    });
  }
  for (auto& thread : threads) thread.join();
  w->waitUntilIdle();
  EXPECT_EQ(delivered.load(), 100);
}

TEST_F(ScanWorkerTest, DroppingTheWorkerRunsTheScansAlreadyQueued) {
  auto w = worker(0.3);
  std::promise<void> done;
  w->request(
      ScanTrigger::request, [&](const RecordingStore::Scan&) { done.set_value(); }, few);
  w.reset();
  // A wait of zero seconds succeeds only if the delivery took place before reset() returned.
  EXPECT_EQ(done.get_future().wait_for(std::chrono::seconds(0)), std::future_status::ready);
}

}  // namespace
}  // namespace storetest
