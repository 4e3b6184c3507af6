#include "core/Shares/SharesPass.hpp"

#include <algorithm>
#include <utility>

#include "core/Sync/SyncLoop.hpp"
#include "core/Sync/SyncSleeper.hpp"

namespace tallowmere {

// One pass in progress: callers that find it wait for its end, and `stop` hands its end back.
struct SharesPass::Running {
  std::promise<void> ended;
  std::shared_future<void> end = ended.get_future().share();
};

namespace {

constexpr double sharesTickerSeconds = 300;
constexpr double sharesFirstRetrySeconds = 5;
constexpr double sharesLongestRetrySeconds = 600;

std::shared_future<void> sharesNothingRunning() {
  std::promise<void> done;
  done.set_value();
  return done.get_future().share();
}

}  // namespace

SharesPass::SharesPass(SharesSetup setup, std::unique_ptr<IncomingShareSteps> steps)
    : setup_(std::move(setup)), steps_(std::move(steps)) {
  setup_.fillDefaults();
  if (!steps_) steps_ = std::make_unique<NoIncomingShareSteps>();
  // The loop's ticker is the poll of the shared loop without its random stretch, and a nudge
  // wakes it at once: the pass has no burst of edits to gather.
  loop_ = std::make_unique<SyncLoop>(SyncLoop::Pacing{.poll = sharesTickerSeconds,
                                                      .debounce = 0,
                                                      .random = [] { return 0.0; },
                                                      .sleeper = setup_.sleeper,
                                                      .waiting = nullptr});
}

SharesPass::~SharesPass() {
  (void)stop();
  loop_.reset();  // joins the loop's thread once its pass has ended
  queue_.shutdown();
}

marlowgate::Timestamp SharesPass::nowStamp() const { return setup_.now(); }

// ---- the loop

void SharesPass::start() {
  const auto generation = onActor([&]() -> std::optional<std::int64_t> {
    if (looping_) return std::nullopt;
    looping_ = true;
    return ++generation_;
  });
  if (!generation) return;
  // The back-off of this run of the loop; only the loop's thread touches it.
  auto delay = std::make_shared<double>(sharesFirstRetrySeconds);
  loop_->start([this, generation = *generation, delay](std::stop_token) -> std::optional<double> {
    auto result = passFor(generation);
    if (!result) return std::nullopt;  // the loop was stopped before this pass began
    if (*result) {
      *delay = sharesFirstRetrySeconds;
      return std::nullopt;
    }
    double wait = *delay;
    if (const auto* refused = refusalOf(result->error());
        refused && refused->status == 429 && refused->retryAfterSeconds)
      wait = std::max(wait, static_cast<double>(*refused->retryAfterSeconds));
    *delay = std::min(*delay * 2, sharesLongestRetrySeconds);
    return wait;
  });
}

std::shared_future<void> SharesPass::stop() {
  auto end = onActor([&] {
    looping_ = false;
    return running_ ? running_->end : sharesNothingRunning();
  });
  loop_->stop();
  return end;
}

void SharesPass::nudge() { loop_->nudge(); }

SharesResult<SharesPassOutcome> SharesPass::pass() { return *passFor(std::nullopt); }

std::optional<SharesResult<SharesPassOutcome>> SharesPass::passFor(std::optional<std::int64_t> generation) {
  std::shared_ptr<Running> mine;
  while (!mine) {
    // Taking the slot and checking the loop happen in one step, so `stop` either sees this pass
    // running or keeps it from starting.
    auto [other, stopped] = onActor([&]() -> std::pair<std::shared_ptr<Running>, bool> {
      if (generation && (!looping_ || *generation != generation_)) return {nullptr, true};
      if (running_) return {running_, false};
      running_ = mine = std::make_shared<Running>();
      return {nullptr, false};
    });
    if (stopped) return std::nullopt;
    if (other) other->end.wait();
  }
  auto result = onePass();
  onActor([&] { running_.reset(); });
  mine->ended.set_value();
  return result;
}

SharesResult<SharesPassOutcome> SharesPass::onePass() {
  SharesPassOutcome outcome;
  std::optional<SharesFailure> first;
  const auto keep = [&](const SharesDone& done) {
    if (!done && !first) first = done.error();
  };
  keep(readTerms());
  keep(sendPending(outcome));
  keep(steps_->readShares(*this, outcome));
  keep(sendDeletions(outcome));
  keep(mirrorAgreements());
  keep(steps_->claimIncoming(*this, outcome));
  offline_ = first && isUnreachable(*first);
  if (first) return std::unexpected(*first);
  return outcome;
}

SharesDone SharesPass::readTerms() {
  return onActor([&]() -> SharesDone {
    if (termsRead_) return {};
    auto terms =
        call<AccountTerms>([&](const std::string& token) { return setup_.service->shares().accountTerms(token); });
    if (!terms) return std::unexpected(terms.error());
    setup_.webTerms(*terms);
    termsRead_ = true;
    return {};
  });
}

// ---- signed-in calls and the key pair

ServiceDone SharesPass::call(const SharesSetup::Body& body) {
  return onActor([&]() -> ServiceDone {
    // Only a run that succeeded counts: a supplier that gives up without one has no answer to give.
    std::atomic<bool> succeeded = false;
    auto done = setup_.authorize([&](const std::string& token) -> ServiceDone {
      auto result = body(token);
      if (result) succeeded = true;
      return result;
    });
    if (!done) return done;
    if (!succeeded) return std::unexpected(ServiceError(ServiceBadAnswer{}));
    return {};
  });
}

SharesResult<ShareKeyPair> SharesPass::sharePair() {
  return onActor([&]() -> SharesResult<ShareKeyPair> {
    if (pair_) return *pair_;
    auto keys = call<ServiceKeys>([&](const std::string& token) { return setup_.service->account().keys(token); });
    if (!keys) return std::unexpected(keys.error());
    if (!keys->privateKeyCopy) return std::unexpected(ShareRefusal::unreadable);
    auto opened = ShareKeyPair::open(*keys->privateKeyCopy, setup_.accountKey, setup_.accountID);
    if (!opened) return std::unexpected(ShareRefusal::unreadable);
    const auto published = opened->publicKey();
    if (keys->publicKey && !std::ranges::equal(*keys->publicKey, published))
      return std::unexpected(ShareRefusal::unreadable);
    pair_ = *opened;
    return *opened;
  });
}

// ---- claims without an answer

std::map<base::UUID, UnansweredClaim> SharesPass::unansweredClaims() const {
  return onActor([&] { return unansweredClaims_; });
}

void SharesPass::setUnansweredClaim(const base::UUID& shareID, const UnansweredClaim& claim) {
  onActor([&] { unansweredClaims_[shareID] = claim; });
}

void SharesPass::dropUnansweredClaim(const base::UUID& shareID) {
  onActor([&] { unansweredClaims_.erase(shareID); });
}

// ---- copies refused for their sender

std::map<base::UUID, RefusedCopy> SharesPass::refusedCopies() const {
  return onActor([&] { return refusedCopies_; });
}

void SharesPass::setRefusedCopy(const base::UUID& shareID, const RefusedCopy& copy) {
  onActor([&] { refusedCopies_[shareID] = copy; });
}

void SharesPass::dropRefusedCopy(const base::UUID& shareID) {
  onActor([&] { refusedCopies_.erase(shareID); });
}

}  // namespace tallowmere
