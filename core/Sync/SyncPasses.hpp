#pragma once

#include <chrono>
#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

#include "packages/formats/Timestamp.hpp"

namespace marlowgate {
class Log;
}

namespace tallowmere {

// The one journal of sync passes, shared by the record sync and the recording-file sync: an hourly
// line of what the passes did, and the figures of the last hour for the diagnostics. Every
// operation holds the lock only for its own short work; callers log a returned line afterwards.
class SyncPasses {
 public:
  using Moment = std::chrono::system_clock::time_point;

  struct Line {
    std::int64_t passes = 0;  // record passes, succeeded or failed
    std::int64_t empty = 0;   // succeeded and moved nothing
    std::int64_t moved = 0;   // succeeded and moved something
    std::int64_t averageMilliseconds = 0;
    std::int64_t longestMilliseconds = 0;
    std::int64_t recordingPasses = 0;
    bool operator==(const Line&) const = default;
  };
  struct Summary {
    std::int64_t passesLastHour = 0;
    std::int64_t emptyPassesLastHour = 0;
    std::optional<marlowgate::Timestamp> lastPassAt;
    std::int64_t lastPassMilliseconds = 0;
    bool operator==(const Summary&) const = default;
  };

  // One record pass that ended at `at`; `empty` is none for a failed pass. Answers the line when
  // an hour has passed since it began.
  std::optional<Line> pass(std::optional<bool> empty, std::int64_t milliseconds, Moment at);
  // One recording-file pass begun at `at`.
  std::optional<Line> recordingPass(Moment at);
  // When sync stops: the line if it holds any pass; no line stays begun then.
  std::optional<Line> closeLine();
  Summary summary(Moment at) const;

 private:
  struct Recent {
    Moment at;
    bool empty = false;
  };
  struct Last {
    Moment at;
    std::int64_t milliseconds = 0;
  };

  std::optional<Line> due(Moment at);
  Line take(std::optional<Moment> nextBegins);

  mutable std::mutex mutex_;
  Line line_;
  std::int64_t totalMilliseconds_ = 0;
  std::optional<Moment> lineBegan_;
  std::vector<Recent> recent_;
  std::optional<Last> last_;
};

// The "sync.passes" line of one hour's passes.
void logPasses(marlowgate::Log& log, const SyncPasses::Line& line);

}  // namespace tallowmere
