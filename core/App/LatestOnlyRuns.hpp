#pragma once

#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include "base/SerialQueue.hpp"

namespace tallowmere {

// Runs work on a serial queue one at a time, with at most one piece waiting: work handed over while
// another waits takes its place. For work whose later piece holds all an earlier one would bring
// (each scan of the library holds what every earlier one found): however many come while one runs,
// one more runs after it. The queue's other work keeps its order around it. From any thread.
class LatestOnlyRuns {
 public:
  using Work = std::function<void()>;

  // The queue must outlive the runs queued on it (shut it down first).
  explicit LatestOnlyRuns(base::SerialQueue& queue);

  // Answers whether the work took the place of a piece that waited, which then never runs.
  bool submit(Work work);
  // Forgets the work that waits, if any; the run under way goes on.
  void dropWaiting();

 private:
  struct Slot {
    std::mutex lock;
    std::optional<Work> waiting;
    bool queued = false;  // a turn is on the queue that has not yet taken the waiting work
  };
  static void takeTurn(Slot& slot);

  base::SerialQueue& queue_;
  std::shared_ptr<Slot> slot_ = std::make_shared<Slot>();
};

}  // namespace tallowmere
