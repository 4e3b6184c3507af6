#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

#include "core/Sync/SyncSetup.hpp"

namespace tallowmere {

// Holds the service's long poll of the account's changes, so that a change another computer made
// starts this computer's pass at once instead of at the next poll. Each answer whose revision is
// past what this computer has tells `changed`; the next poll then asks past that revision, so one
// change is told once even while the pass it started still runs. A service that does not carry
// the long poll (404) ends the watch until the next start, and the poll alone paces the passes.
//
// Threads: `start` and `stop` from any thread, never waiting. The poll runs on a thread of the
// watch's own; `stop` ends the request under way at once (the transport's stop), and every thread
// the watch started is joined when it goes, so none outlives it.
class ChangeWatch {
  // What tests read of it (core/Sync/tests/SyncEngineProbe.hpp).
  friend class ChangeWatchProbe;

 public:
  struct Setup {
    std::shared_ptr<ServiceClient> service;
    SyncSetup::Authorize authorize;
    // The revision of the account's feed this computer has taken in.
    std::function<std::int64_t()> revisionHeld;
    // Told on the watch's thread: the account has changes this computer has not taken in.
    std::function<void()> changed;
    // Told on the watch's thread: a poll was answered after one that got no answer, so the
    // service is there again (none: not told).
    std::function<void()> reached;
    // Told on the watch's thread: a poll got no answer after one that did (or as the first), so
    // the service may be gone while nothing else asks it (none: not told).
    std::function<void()> lost;
    // The pauses after a failed poll (1 s, doubled up to 10 s).
    std::shared_ptr<SyncSleeper> sleeper;
    std::int64_t waitSeconds = 25;
  };

  // After a poll that got no answer the next one asks for an answer at once rather than a held
  // one, so that the service being there again is known within one pause, which stays short.
  static constexpr double firstPause = 1;
  static constexpr double longestPause = 10;

  explicit ChangeWatch(Setup setup);
  ~ChangeWatch();
  ChangeWatch(const ChangeWatch&) = delete;
  ChangeWatch& operator=(const ChangeWatch&) = delete;

  void start();
  void stop();
  bool isRunning() const;

 private:
  void run(std::stop_token stop);
  // One long poll past `after`: the answered revision, or the failure.
  ServiceResult<std::int64_t> poll(std::int64_t after, std::int64_t waitSeconds, std::stop_token stop);

  const Setup setup_;
  mutable std::mutex mutex_;
  std::optional<std::jthread> task_;
  std::vector<std::jthread> ended_;  // stopped runs, joined when the watch goes
  bool lacking_ = false;
};

}  // namespace tallowmere
