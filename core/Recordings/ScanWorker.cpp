/*
 * Gathers requests into one waiting batch under `lock_` and makes that batch's single scan in
 * `run`, on the serial queue. The request that opens a batch also arranges its start, at once or
 * after the settle delay; `settleEnded` and `waitUntilIdle` are the two ways a delay ends. The
 * scan and the deliveries run with the lock released, so a delivery may itself call `request`.
 */
#include "core/Recordings/ScanWorker.hpp"

#include <algorithm>
#include <chrono>
#include <future>

namespace tallowmere {

ScanWorker::Schedule ScanWorker::defaultSchedule() {
  // One timer queue for the whole process, never torn down, so that a late delay can always fire.
  static auto* timers = new base::SerialQueue("app.tallowmere.scan-settle");
  return [](double seconds, std::function<void()> work) {
    timers->asyncAfter(std::chrono::duration_cast<base::SerialQueue::Duration>(std::chrono::duration<double>(seconds)),
                       std::move(work));
  };
}

std::shared_ptr<ScanWorker> ScanWorker::make(std::shared_ptr<RecordingStore> store, double settle, Schedule schedule) {
  return std::shared_ptr<ScanWorker>(new ScanWorker(std::move(store), settle, std::move(schedule)));
}

ScanWorker::ScanWorker(std::shared_ptr<RecordingStore> store, double settle, Schedule schedule)
    : store_(std::move(store)), settle_(settle), schedule_(std::move(schedule)) {}

// Queued work holds a bare `this`, so the queue has to finish before the members go.
ScanWorker::~ScanWorker() { queue_.shutdown(); }

void ScanWorker::request(ScanTrigger trigger, Deliver deliver, RecordingStore::Documents documents) {
  auto token = base::UUID::random();
  bool settles = false;
  {
    std::lock_guard guard(lock_);
    delivers_.push_back(std::move(deliver));
    // A request that joins a settling batch waits out the delay too, whatever its own trigger.
    if (waiting_) {
      // Joins the waiting scan; its trigger is dropped, but not its wish for the documents.
      waitingDocuments_ = std::max(waitingDocuments_, documents);
      return;
    }
    waiting_ = true;
    waitingTrigger_ = trigger;
    waitingDocuments_ = documents;
    if (trigger == ScanTrigger::transcription && settle_ > 0) {
      settling_ = token;
      settles = true;
    }
  }
  if (settles) {
    schedule_(settle_, [weak = weak_from_this(), token] {
      if (auto self = weak.lock()) self->settleEnded(token);
    });
  } else {
    queue_.async([this] { run(); });
  }
}

void ScanWorker::settleEnded(const base::UUID& token) {
  {
    std::lock_guard guard(lock_);
    // If `waitUntilIdle` cut delay A short, `settling_` is empty or holds a newer token B when A's
    // timer fires; neither equals A, so no second run is queued.
    if (settling_ != token) return;  // cut short, or a newer delay runs
    settling_.reset();
  }
  queue_.async([this] { run(); });
}

void ScanWorker::run() {
  std::vector<Deliver> batch;
  ScanTrigger trigger;
  RecordingStore::Documents documents;
  {
    std::lock_guard guard(lock_);
    // Cleared before the scan begins: a request that arrives while it runs opens a new batch
    // instead of joining a scan that may already have passed its folder.
    waiting_ = false;
    batch.swap(delivers_);
    trigger = waitingTrigger_;
    documents = waitingDocuments_;
  }
  if (batch.empty()) return;
  auto scan = store_->scan(std::nullopt, false, trigger, documents);
  for (const auto& deliver : batch) deliver(scan);
}

RecordingStore::Scan ScanWorker::scan(ScanTrigger trigger, RecordingStore::Documents documents) {
  // Shared because `std::function` needs a copyable callable and a promise can only be moved.
  auto promise = std::make_shared<std::promise<RecordingStore::Scan>>();
  auto future = promise->get_future();
  request(
      trigger, [promise](const RecordingStore::Scan& scan) { promise->set_value(scan); }, documents);
  // Blocks until `run` delivers; on the worker's own queue that run could not start.
  return future.get();
}

void ScanWorker::waitUntilIdle() {
  bool startNow = false;
  {
    std::lock_guard guard(lock_);
    if (settling_) {
      settling_.reset();
      startNow = true;
    }
  }
  if (startNow) queue_.async([this] { run(); });
  // The empty task comes after the runs queued before it, so its end means they are done.
  queue_.sync([] {});
}

}  // namespace tallowmere
