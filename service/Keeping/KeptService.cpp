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

KeptService::KeptService(std::unique_ptr<ServiceStore> store, std::shared_ptr<ServiceRules> rules,
                         ServiceRules::Snapshot kept)
    : store_(std::move(store)),
      rules_(std::move(rules)),
      kept_(std::move(kept)),
      committer_([this] { commitWhileAsked(); }) {}

KeptService::~KeptService() {
  {
    std::lock_guard held(keeping_);
    stopping_ = true;
  }
  changed_.notify_all();
  committer_.join();
}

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

  auto rules = std::make_shared<ServiceRules>([] { return std::chrono::system_clock::now(); });
  rules->serveAt(address);
  // The rules' own knobs are inert: nothing is logged, faked or held back. Transcription is offered
  // only through the owner's endpoint.
  rules->setCodeSent(std::move(codeSent));
  if (transcription.relay) {
    rules->setTranscriptionAllowance(transcription.secondsPerMonth);
    rules->setTranscriptionRelay(std::move(transcription.relay));
  }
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
  std::unique_lock held(keeping_);
  // The request's change is in the tables already: any commit that takes its copy from here on holds it.
  const auto mine = ++asked_;
  changed_.notify_all();
  changed_.wait(held, [&] { return done_ >= mine; });
  return keptUpTo_ >= mine;
}

void KeptService::commitWhileAsked() {
  std::unique_lock held(keeping_);
  while (true) {
    changed_.wait(held, [&] { return stopping_ || asked_ > done_; });
    // Requests still waiting when the service stops are kept first: they changed the tables.
    if (asked_ == done_) return;
    const auto upTo = asked_;
    held.unlock();
    std::string failure;
    const bool kept = commitNow();
    if (!kept) failure = lastCommitFailure_;
    held.lock();
    done_ = upTo;
    if (kept) {
      keptUpTo_ = upTo;
      lastFailure_.clear();
    } else {
      lastFailure_ = failure;
    }
    changed_.notify_all();
  }
}

bool KeptService::commitNow() {
  auto now = rules_->snapshot();
  const auto change = stateRows::changes(kept_, now);
  if (change.empty() && change.bodies.empty()) return true;
  if (auto committed = store_->commit(change); !committed) {
    lastCommitFailure_ = committed.error().reason;
    return false;
  }
  kept_ = std::move(now);
  return true;
}

void KeptService::releaseHolds() { rules_->releaseHolds(); }

std::string KeptService::lastFailure() const {
  std::lock_guard held(keeping_);
  return lastFailure_;
}

}  // namespace tallowmere::service
