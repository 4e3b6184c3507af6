#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

#include "base/SerialQueue.hpp"
#include "base/UUID.hpp"
#include "core/Recordings/RecordingStore.hpp"
#include "core/Recordings/ScanDelivery.hpp"

namespace tallowmere {

// Turns many requests for a scan into as few scans as possible. Scans run one at a time on the
// queue "app.tallowmere.scan"; a request joins the scan that waits to start, and every requester
// of a batch is handed the one scan, which always began after its request. A `transcription`
// request first waits `settle` seconds so that a burst of requests shares one scan.
//
// Made through `make` (settle delays refer back to the worker weakly). Requests may come from any
// thread; deliveries run on the worker's queue.
class ScanWorker : public std::enable_shared_from_this<ScanWorker> {
 public:
  using Deliver = ScanDelivery;
  // Runs the work once, after the delay in seconds, on some other thread.
  using Schedule = std::function<void(double seconds, std::function<void()> work)>;

  static Schedule defaultSchedule();
  static std::shared_ptr<ScanWorker> make(std::shared_ptr<RecordingStore> store, double settle,
                                          Schedule schedule = defaultSchedule());
  ~ScanWorker();  // runs the scans already queued first

  // Returns at once; `deliver` is called exactly once, on the worker's queue. A scan reads as many
  // of the changed records' documents as the request it serves that reads the most: each requester
  // says how many it may hold (`RecordingStore::Documents`).
  void request(ScanTrigger trigger, Deliver deliver, RecordingStore::Documents documents);
  // Waits for a scan that starts after the call. Not on the worker's queue.
  RecordingStore::Scan scan(ScanTrigger trigger, RecordingStore::Documents documents);
  // Cuts a settle delay short and returns once every scan waiting at the call was made and
  // delivered. Not on the worker's queue nor from a delivery.
  void waitUntilIdle();

 private:
  ScanWorker(std::shared_ptr<RecordingStore> store, double settle, Schedule schedule);
  void settleEnded(const base::UUID& token);
  void run();

  const std::shared_ptr<RecordingStore> store_;
  const double settle_;
  const Schedule schedule_;

  std::mutex lock_;
  bool waiting_ = false;
  ScanTrigger waitingTrigger_ = ScanTrigger::request;
  RecordingStore::Documents waitingDocuments_ = RecordingStore::Documents::read;
  std::vector<Deliver> delivers_;
  std::optional<base::UUID> settling_;

  base::SerialQueue queue_{"app.tallowmere.scan"};  // last: it stops first, while the rest is alive
};

}  // namespace tallowmere
