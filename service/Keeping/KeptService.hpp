#pragma once

#include <expected>
#include <functional>
#include <memory>
#include <mutex>
#include <string>

#include "core/ServiceRules/DoubleRoutes.hpp"
#include "core/ServiceRules/FakeService.hpp"
#include "service/Store/ServiceStore.hpp"

namespace tallowmere::service {

// The service's transcription route: where counted parts go (none: the route is not offered) and
// each account's seconds a month.
struct ServiceTranscription {
  std::shared_ptr<TranscriptionRelay> relay;
  std::int64_t secondsPerMonth = 0;
};

// The service's rules over a store: the tables are the working state in memory, loaded whole from
// the store at start; after each request the rows it changed (and the bodies they name) are
// committed to the store before its answer goes out, so that whatever a client was told happened
// has happened on the disk. A commit that fails answers 503 "service.unavailable" and is written
// again with the next one.
class KeptService {
 public:
  // Every one-time code the rules send, told with no lock held.
  using CodeSent = std::function<void(const DoubleSentCode&)>;

  // Loads what the store keeps (a body that is missing or does not match its digest stops the
  // start), then removes bodies no row names. The failure says why.
  static std::expected<std::unique_ptr<KeptService>, std::string> open(std::unique_ptr<ServiceStore> store,
                                                                       const std::string& address, CodeSent codeSent,
                                                                       ServiceTranscription transcription = {});
  ~KeptService();
  KeptService(const KeptService&) = delete;
  KeptService& operator=(const KeptService&) = delete;

  // Serves one request of the client's API and keeps what it changed.
  DoubleHttpAnswer serve(const DoubleHttpRequest& request);
  // Ends the long polls in flight (the front is stopping).
  void releaseHolds();

  // The rules, for a test's own calls in process: what they change is kept with the next request.
  FakeService& rules() { return *rules_; }

  // Why the last commit failed, for the log; empty when it did not.
  std::string lastFailure() const;

 private:
  KeptService(std::unique_ptr<ServiceStore> store, std::shared_ptr<FakeService> rules, FakeService::Snapshot kept);
  bool keep();

  std::unique_ptr<ServiceStore> store_;
  std::shared_ptr<FakeService> rules_;
  // What the store holds: the tables as of the last commit. Guarded by `keeping_`, which also puts
  // the commits one after another.
  mutable std::mutex keeping_;
  FakeService::Snapshot kept_;
  std::string lastFailure_;
};

}  // namespace tallowmere::service
