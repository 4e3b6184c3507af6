#include "platform/ServiceFront/SlowRequestWatch.hpp"

#include <sys/socket.h>

#include <algorithm>

namespace tallowmere::platform {

SlowRequestWatch::SlowRequestWatch() : thread_([this] { run(); }) {}

SlowRequestWatch::~SlowRequestWatch() {
  {
    std::lock_guard held(lock_);
    stopping_ = true;
  }
  changed_.notify_one();
  thread_.join();
}

SlowRequestWatch::Watched* SlowRequestWatch::watch(int socket, Clock::time_point deadline) {
  std::lock_guard held(lock_);
  Watched* watched = &watched_.emplace_back(Watched{socket, std::nullopt, false});
  watched->deadline = deadline;
  if (!nextWake_ || deadline < *nextWake_) changed_.notify_one();
  return watched;
}

void SlowRequestWatch::setDeadline(Watched* watched, std::optional<Clock::time_point> deadline) {
  std::lock_guard held(lock_);
  watched->deadline = deadline;
  // A later deadline needs no wake: the thread wakes for the earlier one and looks again.
  if (deadline && (!nextWake_ || *deadline < *nextWake_)) changed_.notify_one();
}

void SlowRequestWatch::forget(Watched* watched) {
  std::lock_guard held(lock_);
  watched_.remove_if([watched](const Watched& each) { return &each == watched; });
}

long SlowRequestWatch::cuts() const {
  std::lock_guard held(lock_);
  return cuts_;
}

void SlowRequestWatch::run() {
  std::unique_lock held(lock_);
  while (!stopping_) {
    const auto now = Clock::now();
    nextWake_.reset();
    for (auto& each : watched_) {
      if (each.cut || !each.deadline) continue;
      if (*each.deadline <= now) {
        // Counted first, so that whoever sees the connection end sees it counted.
        each.cut = true;
        ++cuts_;
        // Ends the server's read on this connection at once; the server then closes it.
        ::shutdown(each.socket, SHUT_RDWR);
      } else {
        nextWake_ = nextWake_ ? std::min(*nextWake_, *each.deadline) : *each.deadline;
      }
    }
    if (nextWake_)
      changed_.wait_until(held, *nextWake_);
    else
      changed_.wait(held);
  }
}

}  // namespace tallowmere::platform
