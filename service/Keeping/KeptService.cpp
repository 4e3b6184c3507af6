#include "service/Keeping/KeptService.hpp"

#include <chrono>

#include "core/ServiceRules/DoubleRouteAnswers.hpp"
#include "service/Store/StateRows.hpp"

namespace tallowmere::service {

namespace {

// Reads of stored bodies change nothing, and are the requests that move the most bytes; the share
// link's page is a fixed document.
bool keptServiceOnlyReads(const DoubleHttpRequest& request) {
  return request.method == "GET" && (request.path.starts_with("/storage/") ||
                                     request.path.starts_with("/report-storage/") || request.path.starts_with("/s/"));
}

}  // namespace

KeptService::KeptService(std::unique_ptr<ServiceStore> store, std::shared_ptr<FakeService> rules,
                         FakeService::Snapshot kept)
    : store_(std::move(store)), rules_(std::move(rules)), kept_(std::move(kept)) {}

KeptService::~KeptService() = default;

std::expected<std::unique_ptr<KeptService>, std::string> KeptService::open(std::unique_ptr<ServiceStore> store,
                                                                           const std::string& address,
                                                                           CodeSent codeSent,
                                                                           ServiceTranscription transcription) {
  auto rows = store->rows();
  if (!rows) return std::unexpected(rows.error().reason);
  ServiceStore& bodies = *store;
  auto loaded = stateRows::tables(*rows, [&](const std::string& digest) -> std::optional<SharedBytes> {
    auto body = bodies.body(digest);
    return body ? std::optional(std::move(*body)) : std::nullopt;
  });
  if (!loaded) return std::unexpected("the store does not read: " + loaded.error());
  if (auto kept = store->keepOnlyBodies(loaded->bodies); !kept) return std::unexpected(kept.error().reason);

  auto rules = std::make_shared<FakeService>([] { return std::chrono::system_clock::now(); });
  rules->serveAt(address);
  rules->changeKnobs([&](DoubleKnobs& knobs) {
    // A service keeps no log of the bodies it was sent, transcribes only through its endpoint and
    // keeps no list of recent bodies beyond the newest.
    knobs.keepsRequestLog = false;
    knobs.offersTranscription = transcription.relay != nullptr;
    knobs.capSeconds = transcription.relay ? transcription.secondsPerMonth : 0;
    knobs.keptBodyBytes = 0;
    knobs.codeSent = std::move(codeSent);
  });
  if (transcription.relay) rules->setTranscriptionRelay(std::move(transcription.relay));
  rules->restore(loaded->tables);
  return std::unique_ptr<KeptService>(new KeptService(std::move(store), std::move(rules), std::move(loaded->tables)));
}

DoubleHttpAnswer KeptService::serve(const DoubleHttpRequest& request) {
  DoubleHttpAnswer answer = serveDoubleRequest(*rules_, request);
  if (keptServiceOnlyReads(request)) return answer;
  if (!keep()) return DoubleRouteAnswers::json(503, {{"code", "service.unavailable"}});
  return answer;
}

bool KeptService::keep() {
  std::lock_guard held(keeping_);
  auto now = rules_->snapshot();
  const auto change = stateRows::changes(kept_, now);
  if (change.empty() && change.bodies.empty()) return true;
  if (auto committed = store_->commit(change); !committed) {
    lastFailure_ = committed.error().reason;
    return false;
  }
  kept_ = std::move(now);
  lastFailure_.clear();
  return true;
}

void KeptService::releaseHolds() { rules_->releaseHolds(); }

std::string KeptService::lastFailure() const {
  std::lock_guard held(keeping_);
  return lastFailure_;
}

}  // namespace tallowmere::service
