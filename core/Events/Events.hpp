#pragma once

#include <chrono>
#include <functional>
#include <mutex>
#include <vector>

#include "core/Events/QueuedEvent.hpp"

namespace tallowmere {

// The local queue of usage events. Recording never fails and never blocks on the disk.
class Events {
 public:
  enum class Opening { found, created, newerVersion, startedAfresh };

  virtual ~Events() = default;
  virtual void record(const UsageEvent& event) = 0;
  virtual Opening opening() const = 0;
};

// A queue held in memory only: each event is stamped (identifier, moment, context, vocabulary
// version) and handed to the observer exactly as the file-backed queue does, but nothing is
// written. What the in-memory environment uses until the file-backed queue replaces it.
class MemoryEvents final : public Events {
 public:
  struct Setup {
    std::function<EventContext()> context;
    std::function<bool()> consent;
    std::function<void(const QueuedEvent&)> observer;
    std::function<std::chrono::system_clock::time_point()> clock;
    std::int64_t vocabularyVersion = 0;
    std::function<base::UUID()> makeID;
    std::function<std::int32_t(std::chrono::system_clock::time_point)> offsetMinutes;
  };

  explicit MemoryEvents(Setup setup) : setup_(std::move(setup)) {}

  void record(const UsageEvent& event) override {
    if (!setup_.consent()) return;
    auto at = setup_.clock();
    QueuedEvent queued{setup_.makeID(),         event, at, setup_.offsetMinutes(at), setup_.context(),
                       setup_.vocabularyVersion};
    setup_.observer(queued);
    std::lock_guard guard(lock_);
    queued_.push_back(std::move(queued));
  }
  Opening opening() const override { return Opening::created; }

  std::vector<QueuedEvent> queued() const {
    std::lock_guard guard(lock_);
    return queued_;
  }

 private:
  Setup setup_;
  mutable std::mutex lock_;
  std::vector<QueuedEvent> queued_;
};

}  // namespace tallowmere
