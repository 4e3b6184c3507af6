#include "core/Sync/SyncLoop.hpp"

#include <algorithm>
#include <utility>

namespace tallowmere {

void SyncLoop::Wake::raise(std::initializer_list<bool Wake::*> flags) {
  {
    std::lock_guard guard(mutex_);
    for (auto flag : flags) this->*flag = true;
  }
  changed_.notify_all();
}

void SyncLoop::Wake::send() { raise({&Wake::pending_}); }

void SyncLoop::Wake::sendNow() { raise({&Wake::pending_, &Wake::urgent_}); }

void SyncLoop::Wake::endRetry() { raise({&Wake::retryOver_}); }

void SyncLoop::Wake::close() { raise({&Wake::closed_}); }

void SyncLoop::Wake::next(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, stop, [&] { return pending_ || closed_; });
  pending_ = urgent_ = false;
}

void SyncLoop::Wake::retryWait(std::stop_token stop) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, stop, [&] { return retryOver_ || urgent_ || closed_; });
  retryOver_ = false;
  if (urgent_) pending_ = urgent_ = false;
}

SyncLoop::SyncLoop(Pacing pacing) : pacing_(std::move(pacing)) {}

SyncLoop::~SyncLoop() {
  std::vector<std::jthread> threads;
  {
    std::lock_guard guard(mutex_);
    if (task_) {
      task_->request_stop();
      threads.push_back(std::move(*task_));
      task_.reset();
    }
    if (wake_) wake_->close();
    wake_.reset();
    for (auto& thread : ending_) threads.push_back(std::move(thread));
    ending_.clear();
  }
  // A debounce that is still asleep ends now: its wake would find no loop.
  debounce_.request_stop();
  for (auto& thread : threads) thread.request_stop();
  threads.clear();  // joins
  debounce_ = std::jthread();
}

bool SyncLoop::isRunning() const {
  std::lock_guard guard(mutex_);
  return task_.has_value();
}

void SyncLoop::start(Pass pass) {
  std::lock_guard guard(mutex_);
  if (task_) return;
  wake_ = std::make_shared<Wake>();
  task_.emplace([this, wake = wake_, pass = std::move(pass)](std::stop_token stop) { run(stop, wake, pass); });
}

void SyncLoop::stop() {
  std::lock_guard guard(mutex_);
  if (!task_) return;
  task_->request_stop();
  ending_.push_back(std::move(*task_));
  task_.reset();
  if (wake_) wake_->close();
  wake_.reset();
}

void SyncLoop::nudge() {
  std::lock_guard guard(mutex_);
  if (!task_ || nudged_) return;
  nudged_ = true;
  // The previous debounce has already cleared the flag, so it is at its end: replacing it only
  // joins a thread that is returning.
  debounce_ = std::jthread([this, wait = syncSeconds(pacing_.debounce)](std::stop_token stop) {
    pacing_.sleeper->sleep(wait, stop);
    if (!stop.stop_requested()) debounceEnded();
  });
}

void SyncLoop::lookNow() {
  std::lock_guard guard(mutex_);
  if (wake_) wake_->sendNow();
}

bool SyncLoop::networkBack() {
  std::lock_guard guard(mutex_);
  if (!wake_ || !retrying_) return false;
  wake_->sendNow();
  return true;
}

double SyncLoop::pollWait(double poll, double r) {
  const double factor = r > 0 ? 1 + std::min(r, 1.0) / 10 : 1;
  return poll * factor;
}

void SyncLoop::debounceEnded() {
  std::lock_guard guard(mutex_);
  nudged_ = false;
  if (wake_) wake_->send();
}

void SyncLoop::timerEnded(std::int64_t number, bool retry) {
  std::lock_guard guard(mutex_);
  // A timer whose wait has already ended (the loop woke for another reason) sends nothing.
  if (number != wait_ || !wake_) return;
  retry ? wake_->endRetry() : wake_->send();
}

void SyncLoop::waitFor(std::stop_token stop, Wake& wake, double seconds, bool retry) {
  std::int64_t number = 0;
  {
    // A stopped run leaves the wait numbers alone: they belong to the run started after it.
    std::lock_guard guard(mutex_);
    if (stop.stop_requested()) return;
    number = ++wait_;
    retrying_ = retry;
  }
  if (pacing_.waiting) pacing_.waiting(seconds);
  std::jthread timer([this, number, retry, wait = syncSeconds(seconds)](std::stop_token timerStop) {
    pacing_.sleeper->sleep(wait, timerStop);
    if (!timerStop.stop_requested()) timerEnded(number, retry);
  });
  retry ? wake.retryWait(stop) : wake.next(stop);
  timer.request_stop();
  timer.join();
  std::lock_guard guard(mutex_);
  if (stop.stop_requested()) return;
  ++wait_;  // retires the timer's number
  retrying_ = false;
}

void SyncLoop::run(std::stop_token stop, std::shared_ptr<Wake> wake, Pass pass) {
  while (!stop.stop_requested()) {
    const auto retry = pass(stop);
    if (stop.stop_requested()) return;
    // A wake that comes during a retry wait stays pending and cuts the next poll wait short.
    if (retry)
      waitFor(stop, *wake, *retry, true);
    else
      waitFor(stop, *wake, pollWait(pacing_.poll, pacing_.random ? pacing_.random() : 0), false);
  }
}

}  // namespace tallowmere
