#include "core/Sync/ChangeWatch.hpp"

#include <algorithm>
#include <chrono>
#include <utility>

#include "core/Sync/SignedInCall.hpp"
#include "core/Sync/SyncSleeper.hpp"

namespace tallowmere {

namespace {

// A service of an older make, or one that leaves the long poll out, answers its path as unknown.
bool changeWatchRouteMissing(const ServiceError& error) {
  const auto* refused = std::get_if<ServiceRefused>(&error);
  return refused && (refused->status == 404 || refused->status == 405 || refused->status == 501);
}

}  // namespace

ChangeWatch::ChangeWatch(Setup setup) : setup_(std::move(setup)) {}

ChangeWatch::~ChangeWatch() {
  std::vector<std::jthread> threads;
  {
    std::lock_guard guard(mutex_);
    if (task_) threads.push_back(std::move(*task_));
    task_.reset();
    threads.swap(ended_);
  }
  for (auto& thread : threads) thread.request_stop();
  // Each ends its request at the stop and is joined here, off the lock.
}

void ChangeWatch::start() {
  std::lock_guard guard(mutex_);
  if (task_ || setup_.waitSeconds <= 0) return;
  lacking_ = false;
  task_.emplace([this](std::stop_token stop) { run(stop); });
}

void ChangeWatch::stop() {
  std::lock_guard guard(mutex_);
  if (!task_) return;
  task_->request_stop();
  ended_.push_back(std::move(*task_));
  task_.reset();
}

bool ChangeWatch::isRunning() const {
  std::lock_guard guard(mutex_);
  return task_.has_value();
}

ServiceResult<std::int64_t> ChangeWatch::poll(std::int64_t after, std::int64_t waitSeconds, std::stop_token stop) {
  return signedInCall<std::int64_t>(setup_.authorize, [&](const std::string& token) {
    return setup_.service->objects().awaitChanges(token, after, waitSeconds, stop);
  });
}

void ChangeWatch::run(std::stop_token stop) {
  std::int64_t told = 0;
  double pause = firstPause;
  bool unanswered = false;  // the last poll got no answer, or a refusal
  auto pauseThenLonger = [&] {
    setup_.sleeper->sleep(syncSeconds(pause), stop);
    pause = std::min(2 * pause, longestPause);
  };
  while (!stop.stop_requested()) {
    const std::int64_t after = std::max(setup_.revisionHeld(), told);
    const auto asked = std::chrono::steady_clock::now();
    const bool probe = unanswered;
    auto answered = poll(after, probe ? 0 : setup_.waitSeconds, stop);
    if (stop.stop_requested()) return;
    if (answered && std::exchange(unanswered, false) && setup_.reached) setup_.reached();
    if (answered && *answered > after) {
      pause = firstPause;
      told = *answered;
      setup_.changed();
      continue;
    }
    if (answered && *answered < after) {
      // The feed is behind what this computer has (the service's store was put back): the pass
      // finds out what it holds; the watch does not ask again at once.
      told = 0;
      setup_.changed();
      pauseThenLonger();
      continue;
    }
    if (answered) {
      // Nothing new after the hold. A service that answers "nothing" at once, rather than holding
      // the request, is asked again only after a pause, never in a tight loop; the answer to a
      // probe after failed polls comes at once by asking, and the held poll follows it.
      if (probe)
        pause = firstPause;
      else if (std::chrono::steady_clock::now() - asked < std::chrono::seconds(1))
        pauseThenLonger();
      else
        pause = firstPause;
      continue;
    }
    if (changeWatchRouteMissing(answered.error())) {
      std::lock_guard guard(mutex_);
      lacking_ = true;
      return;
    }
    if (!std::exchange(unanswered, true) && setup_.lost) setup_.lost();
    pauseThenLonger();
  }
}

}  // namespace tallowmere
